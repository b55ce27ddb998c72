// One runner for every program built on the shell. A program is data: its name,
// how its manifest is built and its command table. The runner builds the manifest
// on the start-up thread (8 MiB stack), loads the web view (a missing WebKitGTK
// runtime is reported by name), runs the window with one dispatcher over the table,
// and ends through one exit-code path: 0 when the window closed (or another copy
// was asked to show its own), 3 when the start was refused, 101 for any start that
// failed, with its one line on standard error. It knows nothing of what the
// commands do.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "shell/command_table.hpp"
#include "shell/webview_shell.hpp"

namespace quill {

struct Program {
  std::string_view name;                    // the program as the user knows it
  std::string_view build_failure;           // opening of the message when the application cannot be built
  std::function<ShellSettings()> settings;  // the manifest; runs on the start-up thread
  std::span<const Command> commands;
};

// Runs the program to its end and returns the process exit code.
int run_program(const Program& program);

}  // namespace quill
