// The host's command dispatcher: the eleven commands by exact name, each started
// as its own task on the shell's pool.
#pragma once

#include <string_view>

#include "shell/command.hpp"
#include "shell/invoke.hpp"
#include "shell/task_pool.hpp"

namespace quill {

using CommandFn = CommandReply (*)(const CommandRequest&);

// The command of that exact name (bytewise, by length first), or null.
CommandFn find_command(std::string_view name);

// Runs the command, turning argument errors and unexpected faults into reply texts.
CommandReply run_command(CommandFn command, const CommandRequest& req);

// Matches the name and, on a match, moves the call into a new task on `pool` and
// answers true; otherwise leaves the call untouched and answers false.
bool invoke_handler(Invoke& call, TaskPool& pool);

// The same dispatcher in its call-once form.
bool invoke_handler_once(Invoke call, TaskPool& pool);

}  // namespace quill
