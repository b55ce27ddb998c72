// One program per journal folder: an advisory lock held for the program's lifetime.
#pragma once

#include <string>
#include <variant>

namespace quill::files {

// Holds the folder's lock until destroyed (or the process ends).
class DataFolderLock {
 public:
  DataFolderLock() = default;
  explicit DataFolderLock(int fd) : fd_(fd) {}
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();
  bool held() const { return fd_ >= 0; }

  // A folder whose file system keeps no locks: the program goes on without the lock,
  // and tells the user once with this text.
  static DataFolderLock unlocked(std::string warning);
  const std::string& warning() const { return warning_; }

 private:
  int fd_ = -1;
  std::string warning_;
};

// The lock file's name inside the data folder.
inline constexpr const char* kLockFileName = ".quillary.lock";

// Takes a lock as flock(2) does; tests stand in a file system without locks.
using TakeLock = int (*)(int fd, int operation);

// Takes the data folder's lock, then removes the "<name>.tmp" files an earlier program
// left behind anywhere in the folder when it was stopped mid-write (no program can be
// writing them now). Returns the refusal text for the user when another program holds
// the folder, or when the lock file cannot serve (a link, a folder, not writable).
// A folder that cannot be found or created is not locked: the file commands report it.
std::variant<DataFolderLock, std::string> lock_data_folder(TakeLock take = nullptr);

// The text shown when `folder` is held by another program.
std::string folder_in_use_text(const std::string& folder);

// The text shown when the lock file `lock_path` cannot be used, `why` saying what it is.
std::string lock_file_refusal_text(const std::string& folder, const std::string& lock_path, const std::string& why);

// The text shown, once, when the folder's file system refuses locks with `code`.
std::string no_locks_text(const std::string& folder, int code);

}  // namespace quill::files
