// The host's command table: each command by its exact name, run as its own task on
// the shell's pool. The page's list of the names it calls (interface/storage/
// hostCommands.ts) names the same commands; a host test holds the two together.
#pragma once

#include <span>

#include "shell/command_table.hpp"

namespace quill {

// The table the runner dispatches from.
std::span<const Command> host_commands();

}  // namespace quill
