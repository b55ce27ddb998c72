/*
 * Removes leftovers of earlier runs whose names carry a process id. It works through directory
 * descriptors opened with O_NOFOLLOW, and uses fstatat and unlinkat relative to them, so a name is
 * checked and removed inside the same opened folder. Names are parsed strictly by pid_in_name and
 * setup_folder_pid. An entry goes only when its process is no longer alive, it is the current
 * user's, and its kind matches. remove_stale_setup_folders also keeps a folder whose package still
 * runs, and otherwise removes the package and then the folder.
 */
#include "common/leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/places.hpp"
#include "common/processes.hpp"

namespace quill::setup {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<int> parse_pid(std::string_view digits) {
  // At most 9 digits keeps pid * 10 within int; a leading zero is refused, so "0123" and "0" give
  // none and each pid has one spelling.
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  int pid = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool six_alnum(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!is_alnum(c)) return false;
  return true;
}

// A folder opened without following a link in its last component.
struct Folder {
  // -1 when opening fails, which includes a last component that is a link; callers test fd < 0.
  int fd = -1;
  explicit Folder(const std::string& path, int at = AT_FDCWD)
      : fd(::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {}
  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // closedir closes the descriptor that fdopendir took, so a duplicate is handed over to keep fd
    // open for the later fstatat and unlinkat calls.
    const int copy = ::dup(fd);
    if (copy < 0) return out;
    DIR* d = ::fdopendir(copy);
    if (!d) {
      ::close(copy);
      return out;
    }
    while (dirent* e = ::readdir(d)) out.emplace_back(e->d_name);
    ::closedir(d);
    return out;
  }

  // The kind of `name` here, not following a link; 0 when it is missing or not this user's.
  mode_t own_kind(const std::string& name) const {
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW a link reports S_IFLNK, which never equals the S_IFREG or S_IFDIR
    // the callers ask for.
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::getuid()) return 0;
    return st.st_mode & S_IFMT;
  }
};

}  // namespace

std::optional<int> pid_in_name(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  return parse_pid(name.substr(prefix.size()));
}

std::optional<int> setup_folder_pid(std::string_view name) {
  if (name.substr(0, kSetupFolderPrefix.size()) != kSetupFolderPrefix) return std::nullopt;
  const std::string_view rest = name.substr(kSetupFolderPrefix.size());
  // Examples after the prefix: "a1B2c3" gives 0, "4242-a1B2c3" gives 4242, and "4242-abc" gives
  // none.
  if (six_alnum(rest)) return 0;
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !six_alnum(rest.substr(dash + 1))) return std::nullopt;
  return parse_pid(rest.substr(0, dash));
}

void remove_stale_files(const std::string& dir, const std::vector<std::string>& prefixes) {
  if (dir.empty()) return;
  const Folder folder(dir);
  if (folder.fd < 0) return;
  for (const std::string& name : folder.names()) {
    for (const std::string& prefix : prefixes) {
      const auto pid = pid_in_name(name, prefix);
      // A live process, a wrong prefix, or a kind other than this user's regular file all keep the
      // entry.
      if (!pid || pid_alive(*pid) || folder.own_kind(name) != S_IFREG) continue;
      // unlinkat never follows a link, even one swapped in since the check.
      ::unlinkat(folder.fd, name.c_str(), 0);
      // Stops after one removal, so a name that matches two prefixes is not unlinked twice.
      break;
    }
  }
}

void remove_stale_setup_folders(const std::string& cache) {
  if (cache.empty()) return;
  const Folder folder(cache);
  if (folder.fd < 0) return;
  for (const std::string& name : folder.names()) {
    const auto pid = setup_folder_pid(name);
    // Pid 0 marks the older name form, which has no process to ask about, so only the kind check
    // and the running-package check below apply.
    if (!pid || (*pid != 0 && pid_alive(*pid)) || folder.own_kind(name) != S_IFDIR) continue;
    // An installer started by that setup may outlive it, running from this very file.
    if (!processes_running(join_path(join_path(cache, name), kSetupPackageName)).empty()) continue;
    // Opened relative to the cache folder and without following a link, like the cache folder
    // itself.
    const Folder inner(name, folder.fd);
    if (inner.fd < 0) continue;
    // Only the package is removed from inside; the AT_REMOVEDIR call then fails while anything
    // else remains, and the folder stays.
    if (inner.own_kind(kSetupPackageName) == S_IFREG) ::unlinkat(inner.fd, kSetupPackageName, 0);
    ::unlinkat(folder.fd, name.c_str(), AT_REMOVEDIR);  // only once nothing else is in it
  }
}

}  // namespace quill::setup
