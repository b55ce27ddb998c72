#include "app/dispatch.hpp"

#include <array>
#include <vector>

#include "broker/broker_commands.hpp"
#include "files/file_commands.hpp"

namespace quill {

namespace {

struct HostCommand {
  std::string_view name;
  CommandFn fn;
};

constexpr std::array<HostCommand, 12> kHostCommands{{
    {"local_dir", local_dir},
    {"local_read", local_read},
    {"local_list", local_list},
    {"http_fetch", http_fetch},
    {"secret_get", secret_get},
    {"secret_set", secret_set},
    {"local_write", local_write},
    {"local_patch", local_patch},
    {"local_remove", local_remove},
    {"secret_delete", secret_delete},
    {"local_open_dir", local_open_dir},
    {"local_remove_dir", local_remove_dir},
}};

}  // namespace

std::span<const Command> host_commands() {
  // Every host command may wait on the disk, the network or the keyring: none runs
  // on the event loop.
  static const std::vector<Command> table = [] {
    std::vector<Command> t;
    for (const HostCommand& c : kHostCommands) t.push_back({c.name, c.fn, RunOn::task});
    return t;
  }();
  return table;
}

CommandFn find_command(std::string_view name) {
  for (const HostCommand& c : kHostCommands)
    if (c.name == name) return c.fn;
  return nullptr;
}

CommandReply run_command(CommandFn command, const CommandRequest& req) { return run_guarded(command, req); }

bool invoke_handler(Invoke& call, TaskPool& pool) { return dispatch(host_commands(), call, pool); }

bool invoke_handler_once(Invoke call, TaskPool& pool) { return invoke_handler(call, pool); }

}  // namespace quill
