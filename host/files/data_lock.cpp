#include "files/data_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/beneath.hpp"
#include "files/data_dir.hpp"
#include "files/failure.hpp"

namespace quill::files {

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_), warning_(std::move(other.warning_)) {
  other.fd_ = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
    warning_ = std::move(other.warning_);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock DataFolderLock::unlocked(std::string warning) {
  DataFolderLock lock;
  lock.warning_ = std::move(warning);
  return lock;
}

std::string folder_in_use_text(const std::string& folder) {
  return "Quillary is already open with the journal folder " + folder +
         ". Use that window, or close it before starting Quillary again.";
}

std::string lock_file_refusal_text(const std::string& folder, const std::string& lock_path, const std::string& why) {
  return "Quillary cannot lock the journal folder " + folder + ", so it could not keep a second Quillary out of it. " +
         lock_path + ": " + why + ". Remove or repair that file, then start Quillary again.";
}

std::string no_locks_text(const std::string& folder, int code) {
  return "Quillary cannot keep a second Quillary out of the journal folder " + folder +
         ": its file system does not lock files (" + system_error_text(code) +
         "). Open this folder from one Quillary at a time.";
}

namespace {

// Why the lock file cannot be opened for locking, in the user's words.
std::string open_failure_reason(int code) {
  switch (code) {
    case ELOOP:
      return "a symbolic link, which Quillary does not follow";
    case EISDIR:
      return "a folder, not a file";
    default:
      return system_error_text(code);
  }
}

}  // namespace

std::variant<DataFolderLock, std::string> lock_data_folder(TakeLock take) {
  if (!take) take = ::flock;
  std::string path;
  Fd folder;
  try {
    path = data_dir();
    folder = open_data_dir();
  } catch (const Failure&) {
    return DataFolderLock{};
  }
  const std::string lock_path = path + "/" + kLockFileName;
  // O_NOFOLLOW: a link in the lock file's place is refused, never followed; O_NONBLOCK:
  // a planted pipe cannot hold the start.
  const int fd = ::openat(folder.get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return lock_file_refusal_text(path, lock_path, open_failure_reason(errno));
  DataFolderLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return lock_file_refusal_text(path, lock_path, "not a plain file");
  while (take(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return folder_in_use_text(path);
    // No locks on this file system (ENOLCK, EOPNOTSUPP...): go on, but say so. Stale
    // temporaries stay, since another program may be writing them right now.
    return DataFolderLock::unlocked(no_locks_text(path, errno));
  }
  remove_stale_temporaries(folder.get());
  return lock;
}

}  // namespace quill::files
