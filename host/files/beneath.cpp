#include "files/beneath.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quill::files {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::close() {
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

std::pair<std::string_view, std::string_view> split_last(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

namespace {

std::vector<std::string> components(std::string_view relative) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < relative.size();) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    if (end > start) parts.emplace_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

long openat2_call(int folder, const char* path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<__u64>(flags | O_CLOEXEC);
  // Only a creating open takes a mode; openat2 refuses one otherwise.
  if (flags & O_CREAT) how.mode = mode;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return ::syscall(SYS_openat2, folder, path, &how, sizeof how);
}

bool is_link(int folder, const char* name) {
  struct stat st {};
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// One component opened from `folder`, never through a link. O_NOFOLLOW with
// O_DIRECTORY reports a link as "not a folder"; it is told apart here.
int open_one(int folder, const std::string& name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // O_PATH with O_NOFOLLOW opens a link itself rather than failing; it is no use here.
    struct stat st {};
    if ((flags & O_PATH) && ::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
      ::close(fd);
      return -ELOOP;
    }
    return fd;
  }
  const int code = errno;
  if (code == ENOTDIR && is_link(folder, name.c_str())) return -ELOOP;
  return -code;
}

int walk(int folder, std::string_view relative, int flags, mode_t mode) {
  const std::vector<std::string> parts = components(relative);
  if (parts.empty()) return open_one(folder, ".", flags, mode);
  Fd current;
  int at = folder;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = open_one(at, parts[i], O_PATH | O_DIRECTORY, 0);
    if (next < 0) return next;
    current = Fd(next);
    at = current.get();
  }
  return open_one(at, parts.back(), flags, mode);
}

}  // namespace

Resolution best_resolution() {
  static const Resolution probed = [] {
    // ENOSYS on kernels before 5.6; sandboxes that filter the call answer EPERM or ENOSYS.
    const long fd = openat2_call(AT_FDCWD, ".", O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return Resolution::walk;
    ::close(static_cast<int>(fd));
    return Resolution::kernel;
  }();
  return probed;
}

int open_beneath(int folder, std::string_view relative, int flags, mode_t mode, Resolution how) {
  if (how == Resolution::walk) return walk(folder, relative, flags, mode);
  const std::string path = relative.empty() ? std::string(".") : std::string(relative);
  long fd = -1;
  // EAGAIN: a rename elsewhere in the folder raced the lookup; the kernel asks for a retry.
  for (int attempt = 0; attempt < 16; ++attempt) {
    fd = openat2_call(folder, path.c_str(), flags, mode);
    if (fd >= 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  if (fd >= 0) return static_cast<int>(fd);
  const int code = errno;
  // RESOLVE_BENEATH answers EXDEV for a name that would leave the folder; only a link can do that here.
  if (code == EXDEV) return -ELOOP;
  if (code == ENOTDIR && first_link(folder, relative)) return -ELOOP;
  return -code;
}

int open_folder_beneath(int folder, std::string_view relative, bool create, Resolution how) {
  const int opened = open_beneath(folder, relative, O_PATH | O_DIRECTORY, 0, how);
  if (opened >= 0 || !create || opened != -ENOENT) return opened;
  // Create what is missing one folder at a time; each step opens a single component
  // without following it, so a link planted meanwhile is refused, not entered.
  Fd current;
  int at = folder;
  for (const std::string& part : components(relative)) {
    int next = open_one(at, part, O_PATH | O_DIRECTORY, 0);
    if (next == -ENOENT) {
      if (::mkdirat(at, part.c_str(), 0777) != 0 && errno != EEXIST) return -errno;
      next = open_one(at, part, O_PATH | O_DIRECTORY, 0);
    }
    if (next < 0) return next;
    current = Fd(next);
    at = current.get();
  }
  if (current) return current.release();
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  return copy >= 0 ? copy : -errno;
}

std::optional<std::string> first_link(int folder, std::string_view relative) {
  std::string prefix;
  Fd current;
  int at = folder;
  for (const std::string& part : components(relative)) {
    if (!prefix.empty()) prefix += '/';
    prefix += part;
    if (is_link(at, part.c_str())) return prefix;
    const int next = open_one(at, part, O_PATH | O_DIRECTORY, 0);
    if (next < 0) return std::nullopt;
    current = Fd(next);
    at = current.get();
  }
  return std::nullopt;
}

namespace {

// Depth bound for the walks below, which hold one descriptor per level: the journal
// nests three levels deep; a tree deeper than this is left alone rather than
// exhausting the program's descriptors.
constexpr int kMaxDepth = 64;

int remove_tree_at(int parent, const std::string& name, int depth) {
  if (::unlinkat(parent, name.c_str(), 0) == 0) return 0;  // a file or a link
  if (errno != EISDIR) return errno;
  if (depth > kMaxDepth) return ENAMETOOLONG;
  const int opened = open_one(parent, name, O_RDONLY | O_DIRECTORY, 0);
  if (opened < 0) return -opened;
  DIR* listing = ::fdopendir(opened);
  if (!listing) {
    const int code = errno;
    ::close(opened);
    return code;
  }
  int failure = 0;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view n = entry->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  for (const std::string& n : names) {
    const int code = remove_tree_at(::dirfd(listing), n, depth + 1);
    if (code != 0 && code != ENOENT && failure == 0) failure = code;
  }
  ::closedir(listing);
  if (failure != 0) return failure;
  if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) return errno;
  return 0;
}

bool is_temporary_name(std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

void remove_temporaries_in(int folder, int depth) {
  const int opened = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return;
  DIR* listing = ::fdopendir(opened);
  if (!listing) {
    ::close(opened);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(listing), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth >= kMaxDepth) continue;
      const int sub = open_one(::dirfd(listing), name, O_PATH | O_DIRECTORY, 0);
      if (sub < 0) continue;
      Fd held(sub);
      remove_temporaries_in(held.get(), depth + 1);
    } else if (is_temporary_name(name)) {
      ::unlinkat(::dirfd(listing), name.c_str(), 0);
    }
  }
  ::closedir(listing);
}

}  // namespace

int remove_tree(int parent, const std::string& name) { return remove_tree_at(parent, name, 0); }

void remove_stale_temporaries(int folder) { remove_temporaries_in(folder, 0); }

}  // namespace quill::files
