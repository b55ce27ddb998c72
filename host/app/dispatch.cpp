#include "app/dispatch.hpp"

#include <array>
#include <memory>
#include <new>

#include "broker/broker_commands.hpp"
#include "files/file_commands.hpp"

namespace quill {

namespace {

struct Entry {
  std::string_view name;
  CommandFn fn;
};

// Candidates grouped by name length, in table order within each length.
constexpr std::array<Entry, 1> k9{{{"local_dir", local_dir}}};
constexpr std::array<Entry, 5> k10{{{"local_read", local_read},
                                    {"local_list", local_list},
                                    {"http_fetch", http_fetch},
                                    {"secret_get", secret_get},
                                    {"secret_set", secret_set}}};
constexpr std::array<Entry, 1> k11{{{"local_write", local_write}}};
constexpr std::array<Entry, 1> k12{{{"local_remove", local_remove}}};
constexpr std::array<Entry, 1> k13{{{"secret_delete", secret_delete}}};
constexpr std::array<Entry, 1> k14{{{"local_open_dir", local_open_dir}}};
constexpr std::array<Entry, 1> k16{{{"local_remove_dir", local_remove_dir}}};

template <std::size_t N>
CommandFn match(const std::array<Entry, N>& candidates, std::string_view name) {
  for (const Entry& e : candidates)
    if (e.name == name) return e.fn;
  return nullptr;
}

}  // namespace

CommandFn find_command(std::string_view name) {
  switch (name.size()) {
    case 9:
      return match(k9, name);
    case 10:
      return match(k10, name);
    case 11:
      return match(k11, name);
    case 12:
      return match(k12, name);
    case 13:
      return match(k13, name);
    case 14:
      return match(k14, name);
    case 16:
      return match(k16, name);
    default:
      return nullptr;  // no command has any other length, 15 included
  }
}

CommandReply run_command(CommandFn command, const CommandRequest& req) {
  try {
    return command(req);
  } catch (const InvalidArgs& e) {
    return CommandReply::fail(e.what());
  } catch (const std::bad_alloc&) {
    return CommandReply::fail(req.name + ": out of memory");
  } catch (const std::exception& e) {
    return CommandReply::fail(req.name + ": " + e.what());
  }
}

bool invoke_handler(Invoke& call, TaskPool& pool) {
  const CommandFn command = find_command(call.request.name);
  if (!command) return false;
  auto task = std::make_shared<Invoke>(std::move(call));
  pool.spawn([command, task] { task->responder(run_command(command, task->request)); });
  return true;
}

bool invoke_handler_once(Invoke call, TaskPool& pool) { return invoke_handler(call, pool); }

}  // namespace quill
