// The program's command line: what to do, read without side effects so it can be tested.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quill {

enum class StartAction { run, version, help, refuse };

struct StartRequest {
  StartAction action = StartAction::run;
  bool automation = false;
  std::string refusal;  // the one stderr line for StartAction::refuse
};

// Reads the arguments after the program name.
StartRequest read_command_line(const std::vector<std::string_view>& args);

// The text printed by --help.
std::string usage_text(std::string_view program);

// Exit code for a command line the program does not understand.
inline constexpr int kUsageExitCode = 2;

}  // namespace quill
