/*
 * Looks up a page call by exact name in a command table, then either runs its body inline or hands
 * it to the pool. In both cases run_guarded turns any exception into a failed reply, so the
 * responder is still called.
 */
#include "shell/command_table.hpp"

#include <memory>
#include <new>

namespace quill {

const Command* find_command(std::span<const Command> table, std::string_view name) {
  // Linear scan in table order; with duplicate names the first entry wins.
  for (const Command& c : table)
    if (c.name == name) return &c;
  return nullptr;
}

CommandReply run_guarded(const CommandBody& body, const CommandRequest& req) {
  try {
    return body(req);
  } catch (const InvalidArgs& e) {
    return CommandReply::fail(e.what());
  } catch (const std::bad_alloc&) {
    return CommandReply::fail(req.name + ": out of memory");
  } catch (const std::exception& e) {
    return CommandReply::fail(req.name + ": " + e.what());
  } catch (...) {
    return CommandReply::fail(req.name + ": unexpected failure");
  }
}

bool dispatch(std::span<const Command> table, Invoke& call, TaskPool& pool) {
  const Command* command = find_command(table, call.request.name);
  if (!command) return false;
  if (command->run_on == RunOn::now) {
    call.responder(run_guarded(command->body, call.request));
    return true;
  }
  // The task keeps its own copy of the body, so the table need not outlive it.
  auto task = std::make_shared<Invoke>(std::move(call));
  pool.spawn([body = command->body, task] { task->responder(run_guarded(body, task->request)); });
  return true;
}

}  // namespace quill
