// The setup's commands and their table. `info`, `launch` and `free_space` answer at
// once; `pick_dir` and `install` run as tasks and answer when done.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/command.hpp"
#include "shell/command_table.hpp"
#include "wizard/install.hpp"

namespace quill::setup {

// What the commands need from the program around them.
struct SetupContext {
  std::string version;                     // the version the carried package installs
  std::string installed_size_text;         // the main program's byte size, from the build
  std::span<const unsigned char> package;  // the carried installer package
  StepSink emit_step;                      // sends `install-step` to the page
  // Opens the folder chooser at `start` ("" for the system's choice) and waits for
  // the user; none when cancelled.
  std::function<std::optional<std::string>(const std::string& start)> choose_folder;
};

CommandReply info(const SetupContext& ctx);
CommandReply free_space(const CommandRequest& req);
CommandReply launch(const CommandRequest& req);
CommandReply pick_dir(const SetupContext& ctx, const CommandRequest& req);
CommandReply install(const SetupContext& ctx, const CommandRequest& req);

// The command table over `ctx`, which must outlive it.
std::vector<Command> setup_commands(const SetupContext& ctx);

}  // namespace quill::setup
