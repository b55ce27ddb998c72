// The user's named folders (Desktop, Documents, Downloads…) as the XDG user-dirs file
// names them. The main program, the setup and its installer all read this one way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill {

// A folder named in the text of a user-dirs file (key "XDG_DESKTOP_DIR" and the
// like), as the shell that sources the file reads it: the last well-formed line
// wins, its quoted value unescaped, "$HOME" expanded; only "$HOME/..." and absolute
// paths count. Trailing slashes are dropped. None when the file does not name it.
std::optional<std::string> user_dir_from_user_dirs(std::string_view text, std::string_view key, std::string_view home);

// The text of <config_home>/user-dirs.dirs; "" when there is none or it cannot be read.
std::string read_user_dirs_file(const std::string& config_home);

}  // namespace quill
