// The install under the product's earlier name, and the one rule that says when
// its uninstaller may be run: only when it is really the earlier product's.
#pragma once

#include <optional>
#include <string>

namespace quill::setup {

// True when `path` is a regular file (not a link) owned by the current user.
bool own_regular_file(const std::string& path);

// The earlier product's install, when its record, its program file and its
// uninstaller belong together: the record names the folder (neither the home folder
// nor the root) and, where it names them, that folder's program file and
// uninstaller; both files are this user's own there (no links), and the
// uninstaller is a compiled program, not a script.
struct LegacyInstall {
  std::string folder, uninstaller;
};
std::optional<LegacyInstall> legacy_install();

}  // namespace quill::setup
