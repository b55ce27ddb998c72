// What a page may reach: the capability grants for the shell's own "plugin:"
// commands (data, checked in one place before any such command runs; anything not
// granted is refused), the origin rule, and which links may leave the program.
#pragma once

#include <span>
#include <string_view>

namespace quill {

struct Capability {
  std::string_view window;                     // window label the grant applies to
  bool local_only;                             // only the program's own pages
  std::span<const std::string_view> commands;  // "plugin:<family>|<command>"
};

bool is_granted(std::span<const Capability> capabilities, std::string_view window, bool own_origin,
                std::string_view command);

// True when the page URL lies on the given origin ("scheme://host"), so that
// "quillary://localhost.example/" does not pass for "quillary://localhost".
bool is_own_origin(std::string_view page_url, std::string_view origin);

// Addresses that may be handed to the user's browser: http, https and mailto.
bool is_external_link(std::string_view url);

}  // namespace quill
