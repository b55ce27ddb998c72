/*
 * Answers access questions: whether a window may run a command, whether a URL lies on an origin,
 * and whether a link may go to the user's browser.
 */
#include "shell/grants.hpp"

#include <algorithm>
#include <cctype>

namespace quill {

bool is_granted(std::span<const Capability> capabilities, std::string_view window, bool own_origin,
                std::string_view command) {
  return std::any_of(capabilities.begin(), capabilities.end(), [&](const Capability& c) {
    // A local_only grant counts only for own-origin pages; command names match exactly, case
    // included.
    return c.window == window && (own_origin || !c.local_only) &&
           std::find(c.commands.begin(), c.commands.end(), command) != c.commands.end();
  });
}

bool is_own_origin(std::string_view page_url, std::string_view origin) {
  if (origin.empty() || page_url.substr(0, origin.size()) != origin) return false;
  if (page_url.size() == origin.size()) return true;
  const char next = page_url[origin.size()];
  // The next character must end the origin, so "localhost:8080" and "localhost.evil" fail.
  return next == '/' || next == '?' || next == '#';
}

bool is_external_link(std::string_view url) {
  const auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("https://") || starts("http://") || starts("mailto:");
}

}  // namespace quill
