// The user's processes, as the installer and the setup need to see them: whether a
// process id still runs, and which processes run a given program file.
#pragma once

#include <string>
#include <vector>

namespace quill::setup {

// True when a process with this id exists (also one of another user's).
bool pid_alive(int pid);

// True when process `pid` runs the program file `exe`.
bool pid_runs(int pid, const std::string& exe);

// Processes other than this one whose program is `exe` (also when the file has been
// replaced or removed since it started).
std::vector<int> processes_running(const std::string& exe);

}  // namespace quill::setup
