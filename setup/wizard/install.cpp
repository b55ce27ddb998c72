#include "wizard/install.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/entries.hpp"
#include "common/leftovers.hpp"
#include "common/legacy.hpp"
#include "common/places.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"

extern char** environ;

namespace quill::setup {

namespace {

constexpr const char* kRefused = "Pick a valid folder to install in.";

std::string could_not_finish(int code) {
  return "Setup could not finish (code " + std::to_string(code) + "). Close Quillary if it is open, then try again.";
}

// A private folder (0700, made exclusively) under the user's cache folder holding
// the package file (created exclusively); a partly written file is removed. The
// folder's name carries the setup's pid, so that a later run can tell one left by
// a setup that was stopped from one in use.
struct TempPackage {
  std::string dir, file;
  ~TempPackage() {
    if (!file.empty()) ::unlink(file.c_str());
    if (!dir.empty()) ::rmdir(dir.c_str());
  }
};

int write_package(std::span<const unsigned char> package, TempPackage& temp) {
  const std::string cache = cache_home();
  if (cache.empty()) return ENOENT;
  std::error_code ec;
  std::filesystem::create_directories(cache, ec);
  if (ec) return ec.value();
  remove_stale_setup_folders(cache);
  std::string pattern = join_path(cache, std::string(kSetupFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX");
  if (!::mkdtemp(pattern.data())) return errno;  // mode 0700
  temp.dir = pattern;
  const std::string file = join_path(temp.dir, kSetupPackageName);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return errno;
  temp.file = file;
  int err = 0;
  // Straight from the program's read-only data, in one pass.
  for (std::size_t done = 0; done < package.size() && !err;) {
    const ssize_t n = ::write(fd, package.data() + done, package.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      err = errno;
    else if (n == 0)
      err = -1;  // no progress
    else
      done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && !err) err = errno;
  return err;
}

}  // namespace

std::string autostart_entry(const std::string& exe) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quillary\n"
         "Exec=" +
         exec_argument(exe) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

InstallOutcome run_install(const InstallOptions& options, std::span<const unsigned char> package,
                           const StepSink& step) {
  const auto folder = install_folder(options.dir);
  if (!folder) return {false, kRefused};
  // The home folder, the root and a folder holding a program or uninstaller that
  // no install of ours put there are refused here already, as the package would.
  const auto resolved = resolved_folder(*folder);
  if (!resolved || refused_install_place(*resolved)) return {false, kRefused};
  std::vector<std::string> in_the_way = names_in_the_way(*resolved);
  // The earlier product's own uninstaller there is run and removed first.
  if (auto legacy = legacy_install(); legacy && legacy->folder == *resolved) std::erase(in_the_way, kUninstallName);
  if (!in_the_way.empty()) return {false, kRefused};
  step(1);

  TempPackage temp;
  if (int err = write_package(package, temp)) {
    return {false, "Could not unpack the installer: " +
                       (err == -1 ? std::string("failed to write whole buffer") : os_error_text(err))};
  }
  step(2);

  // An argument vector: the folder travels as one argument, never through a shell.
  const std::string folder_arg = "/D=" + *folder;
  char* argv[] = {temp.file.data(), const_cast<char*>("/S"), const_cast<char*>(folder_arg.c_str()), nullptr};
  pid_t pid = 0;
  int status = 0;
  int spawn_err = ::posix_spawn(&pid, temp.file.c_str(), nullptr, nullptr, argv, environ);
  if (!spawn_err) {
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        spawn_err = errno;
        break;
      }
    }
  }
  // The package file goes whatever the outcome, before it is judged.
  ::unlink(temp.file.c_str());
  temp.file.clear();
  if (spawn_err) return {false, "Could not start the installer: " + os_error_text(spawn_err)};

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  const std::string exe = join_path(*folder, kExeName);
  std::error_code ec;
  if (code != 0) return {false, could_not_finish(code)};
  if (!std::filesystem::exists(exe, ec)) return {false, could_not_finish(0)};
  step(3);

  // The package records and names the folder as it really is.
  const auto real = resolved_folder(*folder);
  const std::vector<std::string> programs{join_path(real.value_or(*folder), kExeName)};
  // The package makes the desktop entry; it goes when the user did not want it.
  if (!options.desktop)
    if (auto entry = desktop_entry_path()) remove_entry_of(*entry, programs);
  // One autostart entry for Quillary, whichever install it starts; a user's own
  // file by its name is left alone.
  const std::string autostart = autostart_entry_path();
  const EntryOwner owner = entry_owner(autostart, programs);
  if (options.startup && owner != EntryOwner::kForeign)
    write_file_atomic(autostart, autostart_entry(programs.front()), 0644);
  else if (!options.startup && (owner == EntryOwner::kThis || owner == EntryOwner::kOtherQuillary))
    ::unlink(autostart.c_str());
  step(4);
  return {true, exe};
}

}  // namespace quill::setup
