#include "files/data_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/data_dir.hpp"
#include "files/failure.hpp"

namespace quill::files {

namespace fs = std::filesystem;

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string folder_in_use_text(const std::string& folder) {
  return "Quillary is already open with the journal folder " + folder +
         ". Use that window, or close it before starting Quillary again.";
}

namespace {

void remove_stale_temporaries(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const fs::path& path = entry.path();
    std::error_code type_ec;
    if (path.extension() == ".tmp" && entry.is_regular_file(type_ec) && !entry.is_symlink(type_ec)) {
      fs::remove(path, type_ec);
    }
  }
}

}  // namespace

std::variant<DataFolderLock, std::string> lock_data_folder() {
  std::string folder;
  try {
    folder = data_dir();
  } catch (const Failure&) {
    return DataFolderLock{};
  }
  const std::string path = folder + "/" + kLockFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return DataFolderLock{};  // a read-only folder: the commands report what fails
  DataFolderLock lock(fd);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return folder_in_use_text(folder);
    return DataFolderLock{};  // a file system without locks: nothing more can be done
  }
  remove_stale_temporaries(folder);
  return lock;
}

}  // namespace quill::files
