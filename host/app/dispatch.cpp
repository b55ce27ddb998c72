#include "app/dispatch.hpp"

#include <array>

#include "broker/broker_commands.hpp"
#include "files/file_commands.hpp"

namespace quill {

std::span<const Command> host_commands() {
  // Every host command may wait on the disk, the network or the keyring: none runs
  // on the event loop.
  static const auto table = std::to_array<Command>({
      {"local_dir", local_dir, RunOn::task},
      {"local_read", local_read, RunOn::task},
      {"local_list", local_list, RunOn::task},
      {"http_fetch", http_fetch, RunOn::task},
      {"secret_get", secret_get, RunOn::task},
      {"secret_set", secret_set, RunOn::task},
      {"local_write", local_write, RunOn::task},
      {"local_patch", local_patch, RunOn::task},
      {"local_remove", local_remove, RunOn::task},
      {"secret_delete", secret_delete, RunOn::task},
      {"local_open_dir", local_open_dir, RunOn::task},
      {"local_remove_dir", local_remove_dir, RunOn::task},
  });
  return table;
}

}  // namespace quill
