// A program's commands as data: each name with its body and where it runs. One
// dispatcher reads any such table, and one guard turns what a body throws into the
// text the page sees.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "shell/command.hpp"
#include "shell/invoke.hpp"
#include "shell/task_pool.hpp"

namespace quill {

enum class RunOn {
  now,   // inside the dispatcher, on the event loop: short calls that need no worker
  task,  // as its own task on the pool; the dispatcher returns at once
};

using CommandBody = std::function<CommandReply(const CommandRequest&)>;

struct Command {
  std::string_view name;  // matched bytewise: case and every byte count
  CommandBody body;
  RunOn run_on = RunOn::task;
};

// The entry of that exact name, or null.
const Command* find_command(std::span<const Command> table, std::string_view name);

// Runs a body: argument errors become their own text, any other fault
// "<command>: <what>", so the page always gets an answer it can show.
CommandReply run_guarded(const CommandBody& body, const CommandRequest& req);

// Matches the call's name in the table. On a match the call is answered at once or
// moved into a new task on `pool` (nobody waits for it), and the answer is true;
// otherwise the call is left untouched and the answer is false.
bool dispatch(std::span<const Command> table, Invoke& call, TaskPool& pool);

}  // namespace quill
