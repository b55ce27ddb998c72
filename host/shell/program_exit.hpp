// How a program's start and run end: what the shell reports when its event loop is
// over, and the one mapping from that (or a failed start) to the exit code and the
// line written to standard error.
#pragma once

#include <string>
#include <string_view>

namespace quill {

// Exit code of every failed start: no manifest, no web view, no window.
inline constexpr int kStartFailedExitCode = 101;
// Exit code when the start was refused before the window opened (the shell has
// already shown the user why).
inline constexpr int kRefusedExitCode = 3;

enum class ShellEnd {
  closed,        // the window closed
  forwarded,     // another copy runs and was asked to show its window
  refused,       // the program's own check before the window said no
  build_failed,  // the application could not be built (no display, no web context)
  setup_failed,  // the window or its web view could not be made
};

struct ShellOutcome {
  ShellEnd end = ShellEnd::closed;
  std::string text;  // the failure's or refusal's description
};

struct ProgramExit {
  int code = 0;
  std::string message;  // one line for standard error, without its line break; empty for none
};

// `build_failure` is the program's own opening of the message for a failed build.
ProgramExit exit_for(const ShellOutcome& outcome, std::string_view build_failure);

}  // namespace quill
