// Where a page's download goes: the user's download folder (XDG_DOWNLOAD_DIR from the
// environment or user-dirs.dirs, else ~/Downloads), under the name the page gave,
// made plain and, when taken, numbered as a browser does: "name (1).csv".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

// The download folder: `env_value` (XDG_DOWNLOAD_DIR) when it is an absolute path,
// else XDG_DOWNLOAD_DIR of the user-dirs text ("$HOME/..." expanded; the last line
// wins), else <home>/Downloads; nullopt when nothing names one.
std::optional<std::string> download_dir_from(std::string_view env_value, std::string_view user_dirs_text,
                                             std::string_view home);

// The same from this process's environment and $XDG_CONFIG_HOME/user-dirs.dirs.
std::optional<std::string> download_dir();

// The page's name as one plain file name: its last path part, never "", "." or "..".
std::string plain_download_name(std::string_view suggested);

// `name` when `taken` says it is free, else "stem (1).ext", "stem (2).ext", ...
std::string free_download_name(const std::string& name, const std::function<bool(const std::string&)>& taken);

}  // namespace quill
