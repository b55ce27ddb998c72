// The page's grants for the shell's own "plugin:" commands: one capability for
// window "main", the program's own pages only. Nothing outside it is allowed.
#pragma once

#include <span>

#include "shell/grants.hpp"

namespace quill::manifest {

std::span<const Capability> capabilities();

// Every granted command, for listing and checks.
std::span<const std::string_view> granted_commands();

}  // namespace quill::manifest
