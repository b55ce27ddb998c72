// Where the journal's data folder is: FH_DATA_DIR, else the user's Documents folder
// plus "Fernhollow" (the earlier product's folder) when that is a folder, else plus
// "Quillary". Resolved and created anew on every call; nothing is cached.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/beneath.hpp"

namespace quill::files {

// The Documents folder as named in an XDG user-dirs file (XDG_DOCUMENTS_DIR), with
// "$HOME" expanded; nullopt when the file does not name it.
std::optional<std::string> documents_from_user_dirs(std::string_view user_dirs_text, std::string_view home);

// The Documents folder: the user-dirs file under $XDG_CONFIG_HOME (or ~/.config),
// else $HOME/Documents; nullopt when there is no home folder either.
std::optional<std::string> documents_dir();

// The folder path before it is created; throws Failure("unknown path").
std::string choose_data_dir();

// The folder, created with its parents; throws Failure with the text for the page.
std::string data_dir();

// The folder, created and opened: the one lookup of its path in a command. The path
// may pass through links (a Documents folder on another disk, FH_DATA_DIR through a
// link); what lies beneath it is opened from this descriptor without following any.
Fd open_data_dir();

}  // namespace quill::files
