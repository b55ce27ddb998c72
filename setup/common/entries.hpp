// The launcher entries (applications menu, desktop, autostart) as the installer and
// the setup see them: an entry is this install's when it is a plain file that
// starts the install's program; a file of that name that starts no Quillary at
// all, or is a link or a folder, is the user's own and is never replaced or removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::setup {

// The program that a Desktop Entry starts, when its Exec line is one quoted
// program path as the installer writes it (no arguments, no field codes); none
// for any other text.
std::optional<std::string> entry_program(std::string_view text);

enum class EntryOwner {
  kAbsent,         // nothing by that name
  kThis,           // starts one of the given programs
  kOtherQuillary,  // starts a Quillary program elsewhere (another install)
  kForeign,        // anything else: the user's own
};

// Whose the entry file at `path` is. `programs`: the paths this install answers to.
EntryOwner entry_owner(const std::string& path, const std::vector<std::string>& programs);

// Removes the entry at `path` when it is one of `programs`' (kThis).
void remove_entry_of(const std::string& path, const std::vector<std::string>& programs);

}  // namespace quill::setup
