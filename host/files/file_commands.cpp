#include "files/file_commands.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "files/data_dir.hpp"
#include "files/failure.hpp"
#include "files/relative_name.hpp"
#include "shell/text.hpp"

extern char** environ;

namespace quill {

using files::Failure;
using files::system_error_text;
namespace fs = std::filesystem;

namespace {

// Runs a command body and turns its Failure into the reply text.
template <class Body>
CommandReply attempt(Body&& body) {
  try {
    return body();
  } catch (const Failure& f) {
    return CommandReply::fail(f.text);
  }
}

// "Not found" in the sense of the page: the file, or a folder on its path, is missing.
bool is_not_found(int code) { return code == ENOENT || code == ENOTDIR; }

Failure named_failure(const std::string& name, int code) { return Failure(name + ": " + system_error_text(code)); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release_close() {  // closes now and reports the close's own error (0 when fine)
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes everything, syncs and closes; returns 0 or the error code.
int write_file(const std::string& path, const std::string& bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return errno;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  // The rename below must not publish a file whose bytes are not yet on disk.
  if (::fsync(fd.get()) != 0) return errno;
  return fd.release_close();
}

// Makes a rename inside `dir` durable: the folder's entry is on disk once this returns 0.
int sync_folder(const std::string& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return fd.release_close();
}

// Writes of one file run one after the other: they share "<name>.tmp", and a
// second write must neither truncate nor rename away the first one's temporary.
class NameLocks {
 public:
  std::shared_ptr<std::mutex> for_path(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto& slot = locks_[path];
    if (!slot) slot = std::make_shared<std::mutex>();
    return slot;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::mutex>> locks_;
};

NameLocks& write_locks() {
  static NameLocks locks;
  return locks;
}

// x-name must be visible ASCII or tabs: anything else counts as no header at all.
bool is_header_text(const std::string& value) {
  for (unsigned char c : value)
    if (!(c == '\t' || (c >= 32 && c <= 126))) return false;
  return true;
}

}  // namespace

CommandReply local_dir(const CommandRequest&) {
  return attempt([] { return CommandReply::json(to_valid_utf8(files::data_dir())); });
}

CommandReply local_read(const CommandRequest& req) {
  const std::string name = require_string(req, "name");
  return attempt([&] {
    const std::string path = files::resolve_name(name);
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      if (is_not_found(errno)) throw Failure("ENOENT");
      throw named_failure(name, errno);
    }
    std::string bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw named_failure(name, errno);
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return CommandReply::raw(std::move(bytes));
  });
}

CommandReply local_write(const CommandRequest& req) {
  return attempt([&] {
    const auto header = req.headers.find("x-name");
    if (header == req.headers.end() || !is_header_text(header->second)) throw Failure("missing x-name header");
    const std::string& name = header->second;
    if (!req.raw_body) throw Failure("expected raw bytes");

    const std::string path = files::resolve_name(name);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) throw Failure(system_error_text(ec.value()));

    const auto name_lock = write_locks().for_path(path);
    std::lock_guard<std::mutex> one_writer(*name_lock);
    // Readers see the old file or the new one, never a partial one.
    const std::string temp = path + ".tmp";
    if (const int code = write_file(temp, *req.raw_body)) {
      ::unlink(temp.c_str());  // a half-written temporary is of no use to anyone
      throw named_failure(name, code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      const int code = errno;
      ::unlink(temp.c_str());
      throw named_failure(name, code);
    }
    // The new name must survive a power loss too before the write counts as done.
    if (const int code = sync_folder(fs::path(path).parent_path().string())) throw named_failure(name, code);
    return CommandReply::json(nullptr);
  });
}

CommandReply local_remove(const CommandRequest& req) {
  const std::string name = require_string(req, "name");
  return attempt([&] {
    const std::string path = files::resolve_name(name);
    if (::unlink(path.c_str()) != 0 && !is_not_found(errno)) throw named_failure(name, errno);
    return CommandReply::json(nullptr);
  });
}

CommandReply local_list(const CommandRequest& req) {
  const std::string dir = require_string(req, "dir");
  return attempt([&] {
    const std::string path = files::resolve_name(dir);
    nlohmann::json names = nlohmann::json::array();
    DIR* d = ::opendir(path.c_str());
    if (!d) return CommandReply::json(std::move(names));  // unreadable folders list as empty
    while (const dirent* entry = ::readdir(d)) {
      const std::string_view n = entry->d_name;
      if (n == "." || n == "..") continue;
      names.push_back(to_valid_utf8(n));
    }
    ::closedir(d);
    return CommandReply::json(std::move(names));
  });
}

CommandReply local_remove_dir(const CommandRequest& req) {
  const std::string dir = require_string(req, "dir");
  return attempt([&] {
    const std::string path = files::resolve_name(dir);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (is_not_found(errno)) return CommandReply::json(nullptr);
      throw named_failure(dir, errno);
    }
    // A file is not a folder: refuse it rather than delete it. A link is removed
    // itself, never followed.
    if (S_ISREG(st.st_mode)) throw named_failure(dir, ENOTDIR);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec && !is_not_found(ec.value())) throw named_failure(dir, ec.value());
    return CommandReply::json(nullptr);
  });
}

CommandReply local_open_dir(const CommandRequest&) {
  return attempt([] {
    const std::string dir = files::data_dir();
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid = 0;
    if (const int code = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ))
      throw Failure(system_error_text(code));
    // Nobody waits for the file manager; a detached reaper keeps it from lingering as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return CommandReply::json(nullptr);
  });
}

}  // namespace quill
