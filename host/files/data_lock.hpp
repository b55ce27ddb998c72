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
  DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file's name inside the data folder.
inline constexpr const char* kLockFileName = ".quillary.lock";

// Takes the data folder's lock, then removes "<name>.tmp" files an earlier program
// left behind when it was stopped mid-write (no program can be writing them now).
// Returns the refusal text for the user when another program holds the folder.
// A folder that cannot be found or created is not locked: the file commands report it.
std::variant<DataFolderLock, std::string> lock_data_folder();

// The text shown when `folder` is held by another program.
std::string folder_in_use_text(const std::string& folder);

}  // namespace quill::files
