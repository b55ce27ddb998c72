// The installer package's work, apart from its entry: reading its command line,
// stopping a running copy, placing the new files and writing the install records;
// and, copied into an install as "uninstall", removing that install again.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quill::setup::installer {

struct CommandLine {
  bool silent = false;                       // "/S": nothing on the console but errors
  bool passive = false;                      // "/P": no questions, progress on standard output
  bool no_shortcuts = false;                 // "/NS": no menu or desktop entries
  bool update = false;                       // "/UPDATE": no new entries; the ones there are kept
  bool restart = false;                      // "/R": start the program once installed
  std::vector<std::string> program_args;     // after "/ARGS" (up to "/D="): the program's arguments
  std::optional<std::string> folder;         // "/D=<folder>", the rest of the line
  std::optional<std::string> uninstall_dir;  // "_?=<folder>", the rest of the line (uninstaller)
  std::optional<std::string> unknown;        // the first argument that is none of these
};

// Reads the arguments one by one. "/D=" (and the uninstaller's "_?=") come last and
// take the rest of the line: later arguments are joined back with blanks, so a
// folder with blanks arrives whole even when a shell split it.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kAborted = 2;  // bad command line, or a folder that is refused
inline constexpr int kRunning = 3;  // a running copy did not stop
inline constexpr int kWriteFailed = 4;
inline constexpr int kNotOurs = 5;  // the folder holds a file of ours by name that this installer did not put there

struct InstallOptions {
  bool progress = false;                  // say each stage on standard output
  bool new_entries = true;                // create missing menu and desktop entries
  bool start_after = false;               // start the program once installed
  std::vector<std::string> program_args;  // its arguments then
};

// Asks each running copy of `exe` to stop (SIGTERM) and waits up to `grace_ms`
// for them to end. True when none runs any more; a copy that outlives the grace
// period is left running.
bool stop_running(const std::string& exe, int grace_ms);

// Runs `argv` (no shell) and waits for it; its exit code, or -1 when it could not start.
int run_and_wait(const std::vector<std::string>& argv);

// Installs from the package file `package` (this program with its payload) into
// `folder` (already checked by install_folder).
int install(const std::string& package, const std::string& folder, const InstallOptions& options);

// Removes the install in `own_folder`, the uninstaller's own folder, and only what
// its record lists there. `named`: the folder given with "_?=", which must be that
// same folder.
int uninstall(const std::string& own_folder, const std::optional<std::string>& named, bool progress);

}  // namespace quill::setup::installer
