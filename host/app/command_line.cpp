/*
 * Turns the arguments after the program name into a StartRequest and builds the --help text;
 * neither function prints or exits, so the caller chooses the output and the exit code from the
 * result.
 */
#include "app/command_line.hpp"

namespace quill {

StartRequest read_command_line(const std::vector<std::string_view>& args) {
  StartRequest request;
  // Arguments are read left to right, and the first one that settles the action wins: --help, -h
  // and --version return at once, so later arguments, even unknown ones, are never looked at.
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      request.action = StartAction::help;
      return request;
    }
    if (arg == "--version") {
      request.action = StartAction::version;
      return request;
    }
    // --automation only sets the flag and the scan goes on, so the flag survives into a help,
    // version or refusal result: --automation notes.csv gives refuse with automation still true.
    if (arg == "--automation") {
      request.automation = true;
      continue;
    }
    request.action = StartAction::refuse;
    // A leading dash picks the wording: --bogus gives "unknown option: --bogus (see --help)",
    // while notes.csv gives "unexpected argument: notes.csv (see --help)".
    request.refusal =
        (arg.starts_with('-') ? "unknown option: " : "unexpected argument: ") + std::string(arg) + " (see --help)";
    return request;
  }
  return request;
}

std::string usage_text(std::string_view program) {
  std::string text = "Usage: ";
  text += program;
  text +=
      " [--automation]\n"
      "\n"
      "Opens the Quillary trading journal.\n"
      "\n"
      "Options:\n"
      "  --help, -h     print this help and exit\n"
      "  --version      print the program's name and version and exit\n"
      "  --automation   let WebKitWebDriver drive the window (for tests)\n"
      "\n"
      "Environment:\n"
      "  FH_DATA_DIR      the journal's data folder (default: the XDG Documents folder,\n"
      "                   sub-folder Quillary, or Fernhollow when that folder exists)\n"
      "  XDG_DATA_HOME    holds the web view's profile (browser storage)\n"
      "  XDG_CACHE_HOME   holds the web view's cache\n"
      "  XDG_DOWNLOAD_DIR where exports land (else the user-dirs download folder,\n"
      "                   else ~/Downloads)\n"
      "\n"
      "A second start shows the window already open. Exit codes: 0 when the window closed\n"
      "(or the open window was shown), 2 for a command line it does not understand, 3 when\n"
      "another session's Quillary has the journal folder open, 101 when start-up failed.\n";
  return text;
}

}  // namespace quill
