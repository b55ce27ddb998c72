#include "installer/installer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/package_format.hpp"
#include "common/places.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"

extern char** environ;

namespace quill::setup::installer {

namespace fs = std::filesystem;

CommandLine parse_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) line += (i ? " " : "") + args[i];
  CommandLine cl;
  std::string head = line;
  std::size_t at = line.rfind(" /D=") != std::string::npos ? line.find(" /D=") + 1
                                                           : (line.rfind("/D=", 0) == 0 ? 0 : std::string::npos);
  if (at != std::string::npos) {
    cl.has_folder = true;
    cl.folder = line.substr(at + 3);
    head = line.substr(0, at);
  }
  std::size_t pos = 0;
  while (pos < head.size()) {
    std::size_t end = head.find(' ', pos);
    if (end == std::string::npos) end = head.size();
    const std::string token = head.substr(pos, end - pos);
    if (token == "/S")
      cl.silent = true;
    else if (token.rfind("_?=", 0) == 0)
      cl.uninstall_dir = token.substr(3);
    pos = end + 1;
  }
  return cl;
}

namespace {

std::string read_link(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool pid_runs_exe(int pid, const std::string& exe) {
  const std::string target = read_link("/proc/" + std::to_string(pid) + "/exe");
  return target == exe || target == exe + " (deleted)";
}

}  // namespace

std::vector<int> processes_running(const std::string& exe) {
  std::vector<int> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  const int self = ::getpid();
  while (dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(d->d_name, &end, 10);
    if (!end || *end || pid <= 0 || pid == self) continue;
    if (pid_runs_exe(static_cast<int>(pid), exe)) found.push_back(static_cast<int>(pid));
  }
  ::closedir(proc);
  return found;
}

bool stop_running(const std::string& exe, int grace_ms) {
  std::vector<int> pids = processes_running(exe);
  if (pids.empty()) return true;
  for (int pid : pids) ::kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  for (;;) {
    // A process that has ended (or only waits to be reaped) no longer names the program.
    std::erase_if(pids, [&](int pid) { return !pid_runs_exe(pid, exe); });
    if (pids.empty()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool own_regular_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

int run_and_wait(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

constexpr int kGraceMs = 10000;  // time for a running copy to finish its pending saves
constexpr const char* kVersion = QUILL_VERSION;

bool read_exact(int fd, uint64_t offset, void* out, std::size_t n) {
  auto* p = static_cast<char*>(out);
  while (n) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    offset += static_cast<uint64_t>(r);
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

template <typename T>
bool read_le(int fd, uint64_t& offset, T& out) {
  unsigned char b[sizeof(T)];
  if (!read_exact(fd, offset, b, sizeof b)) return false;
  offset += sizeof b;
  out = 0;
  for (std::size_t i = 0; i < sizeof b; ++i) out |= static_cast<T>(b[i]) << (8 * i);
  return true;
}

// Copies `size` bytes at `offset` of `from` into a new file `path` (created
// exclusively), flushed to disk. Returns 0 or an errno.
int copy_out(int from, uint64_t offset, uint64_t size, const std::string& path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = 0;
  std::vector<char> buf(1 << 20);
  while (size && !err) {
    const std::size_t want = size < buf.size() ? static_cast<std::size_t>(size) : buf.size();
    if (!read_exact(from, offset, buf.data(), want)) {
      err = EIO;
      break;
    }
    for (std::size_t done = 0; done < want && !err;) {
      const ssize_t n = ::write(fd, buf.data() + done, want - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        err = n < 0 ? errno : EIO;
      else
        done += static_cast<std::size_t>(n);
    }
    offset += want;
    size -= want;
  }
  if (!err && ::fchmod(fd, mode) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  return err;
}

struct Staged {
  std::string temp, target;
};

void remove_staged(const std::vector<Staged>& staged) {
  for (const auto& s : staged) ::unlink(s.temp.c_str());
}

void fail(const std::string& what) { std::cerr << "Quillary installer: " << what << '\n'; }

void remove_legacy_install() {
  const auto recorded = read_record_text(record_path(kLegacyProduct), "InstallLocation");
  if (!recorded) return;
  const std::string old = clean_location(*recorded);
  if (old.empty() || old.front() != '/') return;
  const std::string uninstaller = join_path(old, kUninstallName);
  // Only a program of this user's own, never a link or someone else's file.
  if (!own_regular_file(uninstaller)) return;
  std::cout << "Removing the old Fernhollow install..." << std::endl;
  run_and_wait({uninstaller, "/S", "_?=" + old});
  ::unlink(uninstaller.c_str());
  ::rmdir(old.c_str());
}

}  // namespace

int install(const std::string& self, const std::string& folder) {
  const std::string exe = join_path(folder, kExeName);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    fail("cannot create " + folder + ": " + (ec ? os_error_text(ec.value()) : "not a folder"));
    return kWriteFailed;
  }

  remove_legacy_install();

  if (!stop_running(exe, kGraceMs)) {
    std::cerr << "Quillary is running! Please close it first then try again.\n";
    return kRunning;
  }

  const int in = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    fail("cannot read the package: " + os_error_text(errno));
    return kWriteFailed;
  }
  struct stat st {};
  ::fstat(in, &st);
  const uint64_t total = static_cast<uint64_t>(st.st_size);
  uint64_t trailer = total >= package::kTrailerSize ? total - package::kTrailerSize : 0;
  uint64_t payload = 0, count = 0;
  char magic[8] = {};
  const bool framed = total >= package::kTrailerSize && read_le(in, trailer, payload) && read_le(in, trailer, count) &&
                      read_exact(in, trailer, magic, 8) && std::string_view(magic, 8) == package::kMagic &&
                      payload <= total;
  if (!framed) {
    ::close(in);
    fail("the package carries no payload");
    return kWriteFailed;
  }

  // Every new file is written beside its target under a temporary name first; only
  // when all are complete are they renamed into place, so no file is ever half-written.
  std::vector<Staged> staged;
  const std::string tag = ".new-" + std::to_string(::getpid());
  int err = 0;
  uint64_t at = payload, installed_bytes = 0;
  for (uint64_t i = 0; i < count && !err; ++i) {
    uint32_t name_len = 0, mode = 0;
    uint64_t size = 0;
    std::string name;
    if (!read_le(in, at, name_len) || name_len > 255) {
      err = EIO;
      break;
    }
    name.resize(name_len);
    if (!read_exact(in, at, name.data(), name_len)) {
      err = EIO;
      break;
    }
    at += name_len;
    if (!read_le(in, at, mode) || !read_le(in, at, size) || !package::plain_name(name)) {
      err = EIO;
      break;
    }
    Staged s{join_path(folder, "." + name + tag), join_path(folder, name)};
    err = copy_out(in, at, size, s.temp, mode & 0755);
    staged.push_back(s);
    at += size;
    installed_bytes += size;
  }
  // The uninstaller is this program without its payload.
  if (!err) {
    Staged s{join_path(folder, std::string(".") + kUninstallName + tag), join_path(folder, kUninstallName)};
    err = copy_out(in, 0, payload, s.temp, 0755);
    staged.push_back(s);
  }
  ::close(in);
  if (err) {
    remove_staged(staged);
    fail("cannot write the program files: " + os_error_text(err));
    return kWriteFailed;
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (::rename(staged[i].temp.c_str(), staged[i].target.c_str()) != 0) {
      const int e = errno;
      remove_staged(std::vector<Staged>(staged.begin() + static_cast<long>(i), staged.end()));
      fail("cannot place " + staged[i].target + ": " + os_error_text(e));
      return kWriteFailed;
    }
  }

  // Launcher entries: the applications menu always, the desktop in a silent install
  // when the user has a desktop folder.
  const std::string icon = join_path(folder, kIconName);
  const std::string entry = desktop_entry(exe, folder, icon);
  write_file_atomic(applications_entry_path(), entry, 0644);
  if (auto desktop = desktop_dir(); desktop && fs::is_directory(*desktop, ec))
    write_file_atomic(join_path(*desktop, kEntryName), entry, 0755);

  nlohmann::ordered_json record{
      {"MainBinaryName", kExeName},
      {"DisplayName", kProduct},
      {"DisplayIcon", icon},
      {"DisplayVersion", kVersion},
      {"Publisher", "Tessaly Studio"},
      {"InstallLocation", "\"" + folder + "\""},
      {"UninstallString", "\"" + join_path(folder, kUninstallName) + "\""},
      {"EstimatedSize", (installed_bytes + payload + 1023) / 1024},
  };
  if (int e = write_record(record_path(kProduct), record)) {
    fail("cannot write the install record: " + os_error_text(e));
    return kWriteFailed;
  }
  return kOk;
}

int uninstall(const std::string& folder) {
  const std::string exe = join_path(folder, kExeName);
  if (!stop_running(exe, kGraceMs)) {
    std::cerr << "Quillary is running! Please close it first then try again.\n";
    return kRunning;
  }
  for (const char* name : {kExeName, kIconName, kUninstallName}) ::unlink(join_path(folder, name).c_str());
  for (const std::string& entry : {applications_entry_path(), autostart_entry_path()})
    if (!entry.empty()) ::unlink(entry.c_str());
  if (auto desktop = desktop_entry_path()) ::unlink(desktop->c_str());
  const std::string record = record_path(kProduct);
  if (auto entry = read_install_entry(record); entry && entry->location == folder) ::unlink(record.c_str());
  ::rmdir(folder.c_str());
  return kOk;
}

}  // namespace quill::setup::installer
