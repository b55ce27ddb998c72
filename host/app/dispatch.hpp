// The host's command table: the eleven commands by exact name, each run as its own
// task on the shell's pool.
#pragma once

#include <span>
#include <string_view>

#include "shell/command.hpp"
#include "shell/command_table.hpp"
#include "shell/invoke.hpp"
#include "shell/task_pool.hpp"

namespace quill {

using CommandFn = CommandReply (*)(const CommandRequest&);

// The table the runner dispatches from.
std::span<const Command> host_commands();

// The command of that exact name (bytewise), or null.
CommandFn find_command(std::string_view name);

// Runs the command under the shell's guard: argument errors and unexpected faults
// become reply texts.
CommandReply run_command(CommandFn command, const CommandRequest& req);

// The dispatcher over the table: on a match the call moves into a new task on
// `pool` and the answer is true; otherwise the call is left untouched (false).
bool invoke_handler(Invoke& call, TaskPool& pool);

// The same dispatcher in its call-once form.
bool invoke_handler_once(Invoke call, TaskPool& pool);

}  // namespace quill
