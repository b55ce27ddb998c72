// Names inside the data folder: plain relative paths with "/" or "\" as separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/beneath.hpp"

namespace quill::files {

// The name's components joined with "/", or nullopt when the name is refused:
// empty, rooted, drive-prefixed, "." as its first component, ".." anywhere, or
// holding a NUL byte. Doubled separators, a trailing one and later "." drop out.
std::optional<std::string> normalise_name(std::string_view name);

// A name inside the data folder, ready to be opened beneath it.
struct JournalName {
  Fd folder;             // the data folder, opened for this command
  std::string relative;  // the name's components joined by "/"
};

// The name checked and the data folder opened. The name is checked before the folder
// is resolved, so a refused name fails with "invalid path: <name>" even when the
// folder is unusable.
JournalName resolve_name(std::string_view name);

}  // namespace quill::files
