#include "shell/grants.hpp"

#include <algorithm>

namespace quill {

bool is_granted(std::span<const Capability> capabilities, std::string_view window,
                bool own_origin, std::string_view command) {
  return std::any_of(capabilities.begin(), capabilities.end(), [&](const Capability& c) {
    return c.window == window && (own_origin || !c.local_only) &&
           std::find(c.commands.begin(), c.commands.end(), command) != c.commands.end();
  });
}

bool is_own_origin(std::string_view page_url, std::string_view origin) {
  if (origin.empty() || page_url.substr(0, origin.size()) != origin) return false;
  if (page_url.size() == origin.size()) return true;
  const char next = page_url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace quill
