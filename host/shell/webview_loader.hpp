// Finds the web view at run time: checks that the WebKitGTK runtime is installed,
// then loads the web view module the program carries.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "shell/webview_entry.hpp"

namespace quill {

inline constexpr std::string_view kWebKitLibrary = "libwebkit2gtk-4.1.so.0";
inline constexpr std::string_view kWebKitPackage = "libwebkit2gtk-4.1-0";

struct WebviewMissing {
  std::string detail;  // the loader's own words, for standard error
};
struct WebviewBroken {
  std::string detail;
};

// The module's entry, or why there is none: the runtime is not installed
// (WebviewMissing), or the carried module does not load (WebviewBroken).
std::variant<WebviewEntry, WebviewMissing, WebviewBroken> load_webview();

// What the user is told when the runtime is missing.
std::string missing_runtime_text(std::string_view program);

}  // namespace quill
