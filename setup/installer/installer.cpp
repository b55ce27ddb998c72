/*
 * The program behind both the installer and the uninstaller. install() first checks the folder and
 * the record's place, then removes the earlier product, creates and re-resolves the folder, and
 * clears leftovers. It refuses files it did not place, stops running copies and reads the payload
 * out of the package file. Every file is staged under a temporary name, and the folder record is
 * written listing them before they are renamed into place. Launcher entries follow, then both
 * records and an optional start. uninstall() works only on the folder it sits in and removes only
 * the names the records list. The Package class reads the trailer before the entries and the
 * entries before any copying.
 */
#include "installer/installer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/entries.hpp"
#include "common/leftovers.hpp"
#include "common/legacy.hpp"
#include "common/package_format.hpp"
#include "common/places.hpp"
#include "common/processes.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"

// Passed to posix_spawn so that started programs inherit this process's environment.
extern char** environ;

namespace quill::setup::installer {

namespace fs = std::filesystem;

// "/D=" and "_?=" take the rest of the line joined by single spaces, which rebuilds a path that
// was split at its spaces: {"/S", "/D=/home/a/My", "Apps"} gives silent and "/home/a/My Apps".
// They end parsing even after "/ARGS". Repeated flags are harmless, and only the first unknown
// argument is kept.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  const auto rest_of_line = [&](std::size_t from, std::size_t skip) {
    std::string text = args[from].substr(skip);
    for (std::size_t j = from + 1; j < args.size(); ++j) text += " " + args[j];
    return text;
  };
  bool in_program_args = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("/D=", 0) == 0) {
      cl.folder = rest_of_line(i, 3);
      break;
    }
    if (a.rfind("_?=", 0) == 0) {
      cl.uninstall_dir = rest_of_line(i, 3);
      break;
    }
    if (in_program_args) {
      cl.program_args.push_back(a);
    } else if (a == "/S") {
      cl.silent = true;
    } else if (a == "/P") {
      cl.passive = true;
    } else if (a == "/NS") {
      cl.no_shortcuts = true;
    } else if (a == "/UPDATE") {
      cl.update = true;
    } else if (a == "/R") {
      cl.restart = true;
    } else if (a == "/ARGS") {
      in_program_args = true;
    } else if (!cl.unknown) {
      cl.unknown = a;
    }
  }
  return cl;
}

// Sends SIGTERM once and polls every 100 ms until no listed process runs `exe` or the grace time
// ends; nothing stronger is sent. Errors from kill are ignored. Processes started after the first
// scan are not seen.
bool stop_running(const std::string& exe, int grace_ms) {
  std::vector<int> pids = processes_running(exe);
  if (pids.empty()) return true;
  for (int pid : pids) ::kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  for (;;) {
    // A process that has ended (or only waits to be reaped) no longer names the program.
    std::erase_if(pids, [&](int pid) { return !pid_runs(pid, exe); });
    if (pids.empty()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// posix_spawn does not search PATH, so argv[0] must be a path. The result is the exit status, or
// -1 when the spawn or the wait fails or the child dies from a signal. waitpid is retried after
// EINTR.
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

// Applied separately to each program file that is stopped.
constexpr int kGraceMs = 10000;  // time for a running copy to finish its pending saves
constexpr const char* kVersion = QUILL_VERSION;
// For example, with process id 4242 the entry "data" is staged as ".data.new-4242".
constexpr const char* kStagingTag = ".new-";  // ".<name>.new-<pid>" beside its target

// Every failure goes to standard error, whatever /S or /P say.
void fail(const std::string& what) { std::cerr << "Quillary installer: " << what << '\n'; }

// The stages of the work, on standard output with /P; nothing with /S.
struct Progress {
  // Set from the caller's progress option; when false, say() prints nothing.
  bool on = false;
  void say(const std::string& line) const {
    if (on) std::cout << line << std::endl;
  }
};

// legacy_install() alone decides whether anything is run. The earlier uninstaller gets /S and its
// own folder. Afterwards its file is removed only when it is this user's regular file, and its
// folder only when it is empty, because rmdir fails otherwise.
void remove_legacy_install(const Progress& progress) {
  const auto legacy = legacy_install();
  if (!legacy) return;
  progress.say("Removing the old Fernhollow install...");
  run_and_wait({legacy->uninstaller, "/S", "_?=" + legacy->folder});  // its exit code tells nothing we act on
  if (own_regular_file(legacy->uninstaller)) ::unlink(legacy->uninstaller.c_str());
  ::rmdir(legacy->folder.c_str());
  // Settled: its record goes, so no later install runs anything for it again.
  const std::string record_file = record_path(kLegacyProduct);
  // The record is removed only while it still names that folder, so a record that moved elsewhere
  // stays.
  if (auto record = read_record_object(record_file); record && records_folder(*record, legacy->folder))
    ::unlink(record_file.c_str());
}

// Reads the package: the installer program, then its payload entries, then a
// trailer that says where the payload starts.
class Package {
 public:
  // errno is captured at once, because later calls could overwrite it before open_error() is
  // asked.
  explicit Package(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), open_errno_(fd_ < 0 ? errno : 0) {}
  ~Package() {
    if (fd_ >= 0) ::close(fd_);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // 0, or an errno; EINVAL when the file carries no payload.
  int open_error() {
    // Reads the trailer from the last 24 bytes: the payload offset, the entry count, then the
    // magic. For a 5000000-byte file it starts at 4999976. It must run before entries(), which
    // relies on the payload_ and count_ it sets.
    if (fd_ < 0) return open_errno_;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    const uint64_t total = static_cast<uint64_t>(st.st_size);
    if (total < package::kTrailerSize) return EINVAL;
    uint64_t at = total - package::kTrailerSize;
    char magic[8] = {};
    if (!read_le(at, payload_) || !read_le(at, count_) || !read_exact(at, magic, 8) ||
        std::string_view(magic, 8) != package::kMagic || payload_ > total)
      return EINVAL;
    return 0;
  }

  struct Entry {
    std::string name;
    uint32_t mode = 0;
    uint64_t offset = 0, size = 0;
  };

  // The payload's entries; none when it is damaged.
  std::optional<std::vector<Entry>> entries() {
    // Only each entry's header is read; its bytes are skipped by size and read later by
    // copy_out(), so a payload cut short shows up only then.
    std::vector<Entry> out;
    uint64_t at = payload_;
    for (uint64_t i = 0; i < count_; ++i) {
      Entry e;
      uint32_t name_len = 0;
      // The length is checked before the resize, so a damaged header cannot force a huge
      // allocation.
      if (!read_le(at, name_len) || name_len > 255) return std::nullopt;
      e.name.resize(name_len);
      if (!read_exact(at, e.name.data(), name_len)) return std::nullopt;
      at += name_len;
      if (!read_le(at, e.mode) || !read_le(at, e.size) || !package::plain_name(e.name)) return std::nullopt;
      // The entry's data begins right after its size field.
      e.offset = at;
      at += e.size;
      out.push_back(std::move(e));
    }
    return out;
  }

  uint64_t payload_offset() const { return payload_; }

  // Copies `size` bytes at `offset` into a new file `path` (created exclusively,
  // never through a link), flushed to disk. Returns 0 or an errno.
  int copy_out(uint64_t offset, uint64_t size, const std::string& path, unsigned mode) {
    // O_EXCL makes an existing file at the staging name fail with EEXIST instead of being reused.
    // The file starts at 0600 and gets its real mode only once every byte is written.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) return errno;
    int err = 0;
    std::vector<char> buf(1 << 20);
    while (size && !err) {
      const std::size_t want = size < buf.size() ? static_cast<std::size_t>(size) : buf.size();
      // A short read of the package, meaning its data ends early, becomes EIO.
      if (!read_exact(offset, buf.data(), want)) {
        err = EIO;
        break;
      }
      for (std::size_t done = 0; done < want && !err;) {
        const ssize_t n = ::write(out, buf.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
          err = n < 0 ? errno : EIO;
        else
          done += static_cast<std::size_t>(n);
      }
      offset += want;
      size -= want;
    }
    if (!err && ::fchmod(out, mode) != 0) err = errno;
    if (!err && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && !err) err = errno;
    return err;
  }

 private:
  // pread reads at an absolute offset, so the descriptor's own position never matters. A read
  // returning 0 (end of file) fails.
  bool read_exact(uint64_t offset, void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    while (n) {
      const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      p += r;
      offset += static_cast<uint64_t>(r);
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  // Assembles little-endian whatever the host byte order, and moves `offset` only on success: the
  // bytes 01 02 00 00 read as uint32 give 513.
  template <typename T>
  bool read_le(uint64_t& offset, T& out) {
    unsigned char b[sizeof(T)];
    if (!read_exact(offset, b, sizeof b)) return false;
    offset += sizeof b;
    out = 0;
    for (std::size_t i = 0; i < sizeof b; ++i) out |= static_cast<T>(b[i]) << (8 * i);
    return true;
  }

  // payload_ and count_ stay 0 until open_error() has read the trailer.
  int fd_ = -1;
  int open_errno_ = 0;
  uint64_t payload_ = 0, count_ = 0;
};

// `name` is the final file name, `temp` the hidden staging path beside it, `target` the final
// path.
struct Staged {
  std::string name, temp, target;
};

// Unlink failures are ignored; this runs only on paths that are being abandoned.
void remove_staged(const std::vector<Staged>& staged) {
  for (const auto& s : staged) ::unlink(s.temp.c_str());
}

// Why the product record cannot be written at its place, before anything changes;
// "" when it can.
std::string record_place_problem(const std::string& record_file) {
  // Runs before anything changes, and creates the record's parent folder. A regular file or a link
  // in the record's place is accepted, since the later rename replaces it; a folder or other
  // special file is refused.
  if (record_file.empty()) return "there is no home folder to keep the install record in";
  std::error_code ec;
  fs::create_directories(fs::path(record_file).parent_path(), ec);
  if (ec) return "cannot make the folder of the install record " + record_file + ": " + os_error_text(ec.value());
  struct stat st {};
  if (::lstat(record_file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return "cannot write the install record " + record_file + ": something other than a file is in its place";
  return "";
}

// The location and the uninstaller path are stored inside double quotes, which clean_location()
// strips when reading. The size is in KiB rounded up: 1025 bytes give 2. "Files" comes out sorted
// because it is built from a std::set.
nlohmann::ordered_json install_record(const std::string& folder, const std::string& display_icon,
                                      uint64_t installed_bytes, const std::set<std::string>& files) {
  return nlohmann::ordered_json{
      {"MainBinaryName", kExeName},
      {"DisplayName", kProduct},
      {"DisplayIcon", display_icon},
      {"DisplayVersion", kVersion},
      {"Publisher", "Tessaly Studio"},
      {"InstallLocation", "\"" + folder + "\""},
      {"UninstallString", "\"" + join_path(folder, kUninstallName) + "\""},
      {"EstimatedSize", (installed_bytes + 1023) / 1024},
      {"Files", std::vector<std::string>(files.begin(), files.end())},
  };
}

// The child starts in the install folder, in a new session, and is never waited for. A failure is
// only reported, because the install itself has already succeeded.
void start_detached(const std::string& exe, const std::vector<std::string>& args, const std::string& folder) {
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // it outlives the installer
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err) fail("installed, but cannot start " + exe + ": " + os_error_text(err));
}

// The leftovers of an install that was stopped half-way: staged files in the
// folder and temporary record and entry files.
void remove_leftovers(const std::string& folder) {
  std::vector<std::string> staging;
  for (const char* name : {kExeName, kIconName, kUninstallName})
    staging.push_back(std::string(".") + name + kStagingTag);
  staging.push_back(std::string(kFolderRecordName) + ".tmp-");
  remove_stale_files(folder, staging);
  const auto parent_of = [](const std::string& path) { return fs::path(path).parent_path().string(); };
  if (const std::string record = record_path(kProduct); !record.empty())
    remove_stale_files(parent_of(record), {std::string(kProduct) + ".json.tmp-"});
  const std::vector<std::string> entry_tmp{std::string(kEntryName) + ".tmp-"};
  if (const std::string apps = applications_entry_path(); !apps.empty()) remove_stale_files(parent_of(apps), entry_tmp);
  if (auto desktop = desktop_dir()) remove_stale_files(*desktop, entry_tmp);
}

}  // namespace

int install(const std::string& package_file, const std::string& typed_folder, const InstallOptions& options) {
  const Progress progress{options.progress};
  // The folder may not exist yet; weakly_canonical resolves only its existing part.
  const auto target = resolved_folder(typed_folder);
  if (!target) {
    fail("not a folder to install in: " + typed_folder);
    return kAborted;
  }
  if (refused_install_place(*target)) {
    fail("will not install into " + *target +
         " itself (the home folder and / are refused); name a folder of its own, such as " + default_install_dir());
    return kAborted;
  }
  // The record's place is checked before the earlier product is removed, so this failure leaves
  // everything as it was.
  const std::string record_file = record_path(kProduct);
  if (const std::string problem = record_place_problem(record_file); !problem.empty()) {
    fail(problem);
    return kWriteFailed;
  }

  // This runs before the target folder exists, and its effects remain even when a later step
  // fails.
  remove_legacy_install(progress);

  std::error_code ec;
  fs::create_directories(*target, ec);
  // is_directory also catches a file standing at that path.
  if (ec || !fs::is_directory(*target, ec)) {
    fail("cannot create " + *target + ": " + (ec ? os_error_text(ec.value()) : "not a folder"));
    return kWriteFailed;
  }
  // From here on the folder is named as it really is, links and ".." resolved, so
  // that the records and entries match it whichever way it is reached.
  const auto real = resolved_folder(*target);
  // Now that the folder exists, links inside it resolve fully. For example, a typed /home/a/link
  // pointing at /home/a only now shows as the home folder and is refused.
  if (!real || refused_install_place(*real)) {
    fail("not a folder to install in: " + typed_folder);
    return kAborted;
  }
  const std::string& folder = *real;
  // Leftovers are cleared before the ownership check, so stale staging or temporary files from a
  // stopped run do not stand in the way.
  remove_leftovers(folder);

  // Stops before any file is placed; only the earlier product's removal and the folder's creation
  // have happened by now.
  if (const auto in_the_way = names_in_the_way(folder); !in_the_way.empty()) {
    for (const auto& name : in_the_way)
      fail(join_path(folder, name) +
           " was not put there by this installer; move it away or install into another folder. No file was placed.");
    return kNotOurs;
  }
  FolderOwnership owned = folder_ownership(folder);
  struct stat st {};
  // The icon only dresses the entries: a user's own file by its name stays, and
  // the entries go without an icon.
  const std::string icon = join_path(folder, kIconName);
  // True when an icon file exists that no record lists as this installer's.
  const bool keep_users_icon = ::lstat(icon.c_str(), &st) == 0 && !owned.names.count(kIconName);

  const std::string exe = join_path(folder, kExeName);
  std::optional<std::string> old_exe;
  // A recorded main binary under some other plain name is stopped too and removed after the new
  // files are in place; one of the three standard names is left alone, because the new files
  // replace those.
  if (!owned.main_binary.empty() && owned.main_binary != kExeName && owned.main_binary != kIconName &&
      owned.main_binary != kUninstallName)
    old_exe = join_path(folder, owned.main_binary);

  // Prints the message only; stop_running() scans again itself.
  if (!processes_running(exe).empty() || (old_exe && !processes_running(*old_exe).empty()))
    progress.say("Closing the running Quillary...");
  // Short-circuits: when the current program file cannot be stopped, the older one is not tried.
  if (!stop_running(exe, kGraceMs) || (old_exe && !stop_running(*old_exe, kGraceMs))) {
    std::cerr << "Quillary is running! Please close it first then try again.\n";
    return kRunning;
  }

  Package package(package_file);
  if (const int err = package.open_error()) {
    fail(err == EINVAL ? "the package carries no payload" : "cannot read the package: " + os_error_text(err));
    return kWriteFailed;
  }
  const auto entries = package.entries();
  if (!entries) {
    fail("the package is damaged");
    return kWriteFailed;
  }
  progress.say(std::string("Installing Quillary ") + kVersion + " into " + folder + "...");

  // Every new file is written beside its target under a temporary name first; only
  // when all are complete are they renamed into place, so no file is ever half-written.
  std::vector<Staged> staged;
  const std::string tag = kStagingTag + std::to_string(::getpid());
  int err = 0;
  // Starts at the payload offset, which is the size of the uninstaller copy, then adds every
  // payload entry's size.
  uint64_t installed_bytes = package.payload_offset();
  for (const auto& e : *entries) {
    if (e.name == kIconName && keep_users_icon) continue;
    Staged s{e.name, join_path(folder, "." + e.name + tag), join_path(folder, e.name)};
    // The mask drops setuid, setgid, sticky and group or other write bits: 04777 becomes 0755.
    err = package.copy_out(e.offset, e.size, s.temp, e.mode & 0755);
    if (err != EEXIST) staged.push_back(s);  // a file already by that name is not ours to remove
    installed_bytes += e.size;
    if (err) break;
  }
  // The uninstaller is this program without its payload.
  if (!err) {
    Staged s{kUninstallName, join_path(folder, std::string(".") + kUninstallName + tag),
             join_path(folder, kUninstallName)};
    // The bytes before the payload are the program part of the package, so the uninstaller is that
    // program alone.
    err = package.copy_out(0, package.payload_offset(), s.temp, 0755);
    if (err != EEXIST) staged.push_back(s);
  }
  // Only temporary files are removed; nothing at the final names has changed yet.
  if (err) {
    remove_staged(staged);
    fail("cannot write the program files: " + os_error_text(err));
    return kWriteFailed;
  }

#ifdef QUILL_INSTALLER_TEST_PAUSE
  // Test builds only: wait here, staged, so that a test can stop the install half-way.
  if (const char* ready = std::getenv("QUILL_TEST_STAGED")) {
    // Written atomically, so a waiting test sees the signal file only once it is complete.
    write_file_atomic(ready, "staged\n", 0600);
    for (;;) ::pause();
  }
#endif

  // The folder's record lists the files before they are in place, so that an
  // install stopped at any point leaves none of ours unlisted.
  std::set<std::string> files = owned.names;
  // Names listed by an earlier install stay listed even when this payload no longer carries them,
  // so a later uninstall still removes them.
  for (const auto& s : staged) files.insert(s.name);
  const std::string folder_record = join_path(folder, kFolderRecordName);
  // With the user's own icon kept, the record points its icon at the program file.
  const std::string display_icon = keep_users_icon ? exe : icon;
  if (int e = write_record(folder_record, install_record(folder, display_icon, installed_bytes, files))) {
    remove_staged(staged);
    fail("cannot write " + folder_record + ": " + os_error_text(e));
    return kWriteFailed;
  }
  // Renames run in order. On failure, the files not yet renamed are discarded, while those already
  // placed stay and are listed in the folder record written above.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (::rename(staged[i].temp.c_str(), staged[i].target.c_str()) != 0) {
      const int e = errno;
      remove_staged(std::vector<Staged>(staged.begin() + static_cast<long>(i), staged.end()));
      fail("cannot place " + staged[i].target + ": " + os_error_text(e));
      return kWriteFailed;
    }
  }

  // The program file of an earlier install under another name goes.
  std::vector<std::string> programs{exe};
  // The old file is unlinked only when it is this user's regular file, but it leaves the list
  // either way.
  if (old_exe) {
    programs.push_back(*old_exe);
    if (own_regular_file(*old_exe)) ::unlink(old_exe->c_str());
    files.erase(owned.main_binary);
  }

  // Launcher entries: the applications menu, and the desktop (made when missing).
  // An entry of this install is renewed, so that it starts the new program; new
  // ones only without /NS and /UPDATE; a user's own file by that name stays.
  const std::string entry = desktop_entry(exe, folder, keep_users_icon ? std::string() : icon);
  // An entry of this install is always rewritten so that it starts the new program. An entry some
  // other program made is kept, with a message only when new entries were asked for. Any other
  // entry is written only when new entries were asked for. The mode is 0755.
  const auto place_entry = [&](const std::string& path) {
    const EntryOwner owner = entry_owner(path, programs);
    if (owner == EntryOwner::kForeign) {
      if (options.new_entries) fail("kept " + path + ": it is not an entry this installer made");
      return;
    }
    if (owner != EntryOwner::kThis && !options.new_entries) return;
    if (int e = write_file_atomic(path, entry, 0755)) fail("cannot write " + path + ": " + os_error_text(e));
  };
  if (options.new_entries) progress.say("Creating the menu and desktop entries...");
  if (const std::string apps = applications_entry_path(); !apps.empty()) place_entry(apps);
  if (auto desktop = desktop_dir()) {
    // The desktop folder is created only for new entries; otherwise an entry goes there only when
    // the folder already exists.
    if (options.new_entries) fs::create_directories(*desktop, ec);
    if (fs::is_directory(*desktop, ec)) place_entry(join_path(*desktop, kEntryName));
  }

  // The same final content goes to the folder record first and then to the product record; here
  // the file list no longer includes the removed old program.
  const auto record = install_record(folder, display_icon, installed_bytes, files);
  if (int e = write_record(folder_record, record)) {
    fail("cannot write " + folder_record + ": " + os_error_text(e));
    return kWriteFailed;
  }
  if (int e = write_record(record_file, record)) {
    fail("cannot write the install record " + record_file + ": " + os_error_text(e));
    return kWriteFailed;
  }
  progress.say(std::string("Quillary ") + kVersion + " is installed.");

  if (options.start_after) {
    progress.say("Starting Quillary...");
    // Runs only after both records are written, so the started program finds a complete install.
    start_detached(exe, options.program_args, folder);
  }
  return kOk;
}

int uninstall(const std::string& own_folder, const std::optional<std::string>& named, bool show_progress) {
  const Progress progress{show_progress};
  // The uninstaller's own folder fixes the only install it may remove.
  const auto folder_found = resolved_folder(own_folder);
  if (!folder_found) {
    fail("cannot tell which folder this uninstaller is in");
    return kAborted;
  }
  const std::string& folder = *folder_found;
  // A folder named with "_?=" must pass the typed-folder check and resolve to that same folder, or
  // nothing is removed.
  if (named) {
    const auto typed = install_folder(*named);
    const auto resolved = typed ? resolved_folder(*typed) : std::nullopt;
    if (!resolved || *resolved != folder) {
      fail("this uninstaller removes only the install in its own folder, " + folder + "; nothing was removed");
      return kAborted;
    }
  }
  const FolderOwnership owned = folder_ownership(folder);
  // Gives up when a foreign file holds the record's name or when no record lists any file, so
  // nothing is removed from a folder this installer never wrote to.
  if (owned.foreign_record || owned.names.empty()) {
    fail("no install of Quillary is recorded in " + folder + "; nothing was removed");
    return kAborted;
  }
  const std::string exe = join_path(folder, kExeName);
  std::vector<std::string> programs{exe};
  if (!owned.main_binary.empty() && owned.main_binary != kExeName)
    programs.push_back(join_path(folder, owned.main_binary));
  // Every program must stop before anything is removed; the first one that keeps running aborts
  // the uninstall.
  for (const auto& program : programs) {
    if (!stop_running(program, kGraceMs)) {
      std::cerr << "Quillary is running! Please close it first then try again.\n";
      return kRunning;
    }
  }
  progress.say("Removing Quillary from " + folder + "...");
  // Only listed names are removed. Folders are skipped, and lstat makes a link be removed itself
  // rather than what it points to.
  for (const std::string& name : owned.names) {
    const std::string path = join_path(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
  }
  // The autostart entry is cleared here too, although install() never writes one. Each entry is
  // matched against all the program paths.
  for (const std::string& entry : {applications_entry_path(), autostart_entry_path()}) remove_entry_of(entry, programs);
  if (auto desktop = desktop_entry_path()) remove_entry_of(*desktop, programs);
  const std::string record_file = record_path(kProduct);
  // The product record is removed only while it names this folder, so a record of an install
  // elsewhere survives.
  if (auto record = read_record_object(record_file); record && records_folder(*record, folder))
    ::unlink(record_file.c_str());
  ::unlink(join_path(folder, kFolderRecordName).c_str());
  ::rmdir(folder.c_str());  // only when nothing else is left in it
  progress.say("Quillary is removed.");
  return kOk;
}

}  // namespace quill::setup::installer
