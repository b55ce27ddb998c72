/*
 * Maps how the shell's event loop ended to an exit code and a standard-error line: closed or
 * forwarded give 0 silently, refused 3 silently, failed builds or setups 101 with text.
 */
#include "shell/program_exit.hpp"

namespace quill {

ProgramExit exit_for(const ShellOutcome& outcome, std::string_view build_failure) {
  switch (outcome.end) {
    case ShellEnd::closed:
    case ShellEnd::forwarded:
      return {0, ""};
    case ShellEnd::refused:
      return {kRefusedExitCode, ""};
    case ShellEnd::build_failed:
      return {kStartFailedExitCode, std::string(build_failure) + ": " + outcome.text};
    case ShellEnd::setup_failed:
      return {kStartFailedExitCode, "Failed to setup app: " + outcome.text};
  }
  // Reached only when `end` holds no listed enumerator.
  return {kStartFailedExitCode, "the shell ended in an unknown way"};
}

}  // namespace quill
