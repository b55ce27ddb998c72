/*
 * Looks at processes through the Linux /proc file system. pid_alive() probes with signal 0, and
 * pid_runs() compares the /proc/<pid>/exe link with a program path. processes_running() walks the
 * numeric /proc entries and applies pid_runs() to each one except this process.
 */
#include "common/processes.hpp"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quill::setup {

namespace {

// readlink does not add a terminating NUL, so the returned length bounds the string; an error
// gives "", which never matches a program.
std::string read_link(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

bool pid_alive(int pid) {
  if (pid <= 0) return false;
  // EPERM means the process exists but belongs to another user, so it still counts as alive.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool pid_runs(int pid, const std::string& exe) {
  const std::string target = read_link("/proc/" + std::to_string(pid) + "/exe");
  // The kernel appends " (deleted)" to the link when the running file was removed or replaced. The
  // comparison is exact, so `exe` must be spelled as the kernel reports it, which is a resolved
  // absolute path.
  return !target.empty() && (target == exe || target == exe + " (deleted)");
}

std::vector<int> processes_running(const std::string& exe) {
  std::vector<int> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  const int self = ::getpid();
  while (dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(d->d_name, &end, 10);
    // Names such as "self" or "." fail the number parse, and this installer's own process is
    // skipped.
    if (!end || *end || pid <= 0 || pid == self) continue;
    if (pid_runs(static_cast<int>(pid), exe)) found.push_back(static_cast<int>(pid));
  }
  ::closedir(proc);
  return found;
}

}  // namespace quill::setup
