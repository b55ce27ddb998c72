// Where the setup and the installer package find and leave things for the current
// user, following the XDG base-directory rules (a variable counts only when it
// holds an absolute path).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/user_dirs.hpp"

namespace quill::setup {

// The product and its earlier name, as the install records name them.
inline constexpr const char* kProduct = "Quillary";
inline constexpr const char* kLegacyProduct = "Fernhollow";
inline constexpr const char* kExeName = "Quillary";         // the installed program's file
inline constexpr const char* kUninstallName = "uninstall";  // the installed uninstaller's file
inline constexpr const char* kIconName = "quillary.png";
inline constexpr const char* kEntryName = "quillary.desktop";  // launcher, desktop and autostart entries
// The install's own record inside its folder: what this install put there.
inline constexpr const char* kFolderRecordName = ".quillary-install.json";
// The earlier product's program file, when its record names none.
inline constexpr const char* kLegacyExeName = "Fernhollow";

std::string home_dir();     // $HOME, or "" when unset
std::string data_home();    // $XDG_DATA_HOME or ~/.local/share; "" without a home
std::string config_home();  // $XDG_CONFIG_HOME or ~/.config
std::string cache_home();   // $XDG_CACHE_HOME or ~/.cache

// <data home>/Quillary, or the relative "Quillary" when there is no data home
// (which the install then refuses).
std::string default_install_dir();

// Each path below is "" when the user has no home to put it under.

// The per-user install record of a product: <config home>/tessaly-studio/installs/<product>.json.
std::string record_path(const std::string& product);

// The desktop entry that starts the program with the desktop session.
std::string autostart_entry_path();

// The launcher entry in the user's applications folder.
std::string applications_entry_path();

using quill::user_dir_from_user_dirs;  // shell/user_dirs.hpp

// The user's desktop folder, as `xdg-user-dir DESKTOP` names it: the user-dirs
// file, else $XDG_DESKTOP_DIR, else ~/Desktop. None without a home, and none when
// it names the home folder itself (how user-dirs turns the desktop off).
std::optional<std::string> desktop_dir();

// The launcher entry on the desktop; none when the desktop folder cannot be resolved.
std::optional<std::string> desktop_entry_path();

// "<a>/<b>", with no separator doubled.
std::string join_path(const std::string& a, const std::string& b);

// An absolute folder with its links, "." and ".." resolved as far as it exists and
// the rest normalised; none when it cannot be resolved.
std::optional<std::string> resolved_folder(const std::string& folder);

// The home folder and the root are never install folders (`resolved` as above).
bool refused_install_place(const std::string& resolved);

}  // namespace quill::setup
