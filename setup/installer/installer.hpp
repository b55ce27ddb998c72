// The installer package's work, apart from its entry: reading its command line,
// stopping a running copy, placing the new files and writing the install record.
#pragma once

#include <string>
#include <vector>

namespace quill::setup::installer {

struct CommandLine {
  bool silent = false;  // "/S"
  std::string folder;   // after "/D=", to the end of the line; "" when absent
  bool has_folder = false;
  std::string uninstall_dir;  // "_?=<folder>" (uninstaller only)
};

// Reads the arguments as one line joined by blanks: "/D=" must come last and takes
// the rest of the line, blanks included.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kAborted = 2;  // bad command line or folder
inline constexpr int kRunning = 3;  // a running copy did not stop
inline constexpr int kWriteFailed = 4;

// Processes of this user whose program is `exe` (also when it has been replaced
// on disk since it started).
std::vector<int> processes_running(const std::string& exe);

// Asks each running copy of `exe` to stop (SIGTERM) and waits up to `grace_ms`
// for them to end. True when none runs any more; a copy that outlives the grace
// period is left running.
bool stop_running(const std::string& exe, int grace_ms);

// True when `path` is a regular file (not a link) owned by the current user.
bool own_regular_file(const std::string& path);

// Runs `argv` (no shell) and waits for it; its exit code, or -1 when it could not start.
int run_and_wait(const std::vector<std::string>& argv);

// Installs from the package file `self` (this program with its payload) into `folder`.
int install(const std::string& self, const std::string& folder);

// Removes the install in `folder` (the uninstaller's work).
int uninstall(const std::string& folder);

}  // namespace quill::setup::installer
