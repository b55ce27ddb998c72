// The installer package itself, run as the setup runs it, into a temporary home.
#include "installer/installer.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

#include "common/entries.hpp"
#include "common/processes.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"
#include "tests/test_home.hpp"

// Declared for `posix_spawn`, so every spawned child gets this process's current environment,
// including the variables that `EnvScope` and `unsetenv` change during a test.
extern char** environ;

namespace quill::setup {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::EnvScope;
using testing_support::slurp;
using testing_support::spit;
using testing_support::TestHome;
namespace fs = std::filesystem;

// Kept in the byte order that `names_in` sorts into: '.' (0x2E) comes before 'Q' (0x51), and 'Q'
// before 'q' (0x71). That is why ".quillary-install.json", "Quillary", "quillary.png", "uninstall"
// compares equal to a sorted listing.
const std::vector<std::string> kInstalledNames{".quillary-install.json", "Quillary", "quillary.png", "uninstall"};

// Waits for `done` (a condition in another process), at most `seconds`.
bool eventually(const std::function<bool()>& done, int seconds = 30) {
  // `done` is checked before the deadline, so a condition that is already true succeeds even with
  // `seconds` of 0. The function returns false only once the deadline has passed with `done` still
  // false, polling every 20 ms (about 1500 polls over the default 30 s).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A process id that no process has any more.
int dead_pid() {
  // `EXPECT_EQ` rather than `ASSERT_EQ`, because gtest's fatal assertions need a function that
  // returns void.
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  EXPECT_EQ(::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ), 0);
  ::waitpid(pid, nullptr, 0);
  // The child has been reaped by `waitpid` above, so no zombie still holds this id when it is
  // returned.
  return pid;
}

// Each test gets a fresh `TestHome`. The path members below are built from `home`, so `home` must
// stay declared first: members are initialised in declaration order.
class Package : public ::testing::Test {
 protected:
  TestHome home;
  fs::path package = home.root / "quillary-installer";
  fs::path record = home.home / ".config/tessaly-studio/installs/Quillary.json";
  fs::path apps_entry = home.home / ".local/share/applications/quillary.desktop";
  fs::path desktop_entry_file = home.home / "Desktop/quillary.desktop";
  fs::path autostart_entry_file = home.home / ".config/autostart/quillary.desktop";
  // Pids from `start()`, killed and reaped in `TearDown`. A test that reaps one itself clears this
  // list, so `TearDown` does not signal an id that may already be reused.
  std::vector<pid_t> started;

  void SetUp() override {
    // `QUILL_REAL_PACKAGE` is copied into the temporary root, so the installer runs from a private
    // path. The permissions are then set to 0700 so the copy can be executed.
    fs::copy_file(QUILL_REAL_PACKAGE, package);
    fs::permissions(package, fs::perms::owner_all);
    // Several tests expect the desktop entry under home/Desktop. The refusal test also checks that
    // this folder is the only thing in the home.
    fs::create_directories(home.home / "Desktop");
  }
  void TearDown() override {
    for (pid_t pid : started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Callers compare the result with 0 or with `installer::kAborted`, `kWriteFailed` or `kNotOurs`.
  int run(const std::vector<std::string>& args) { return installer::run_and_wait(args); }
  // Builds the package, then the switches, then "/D=" as the last argument. For example,
  // `install(root/"q", {"/S","/NS"})` runs {package, "/S", "/NS", "/D=<root>/q"}.
  int install(const fs::path& folder, std::vector<std::string> switches = {"/S"}) {
    std::vector<std::string> argv{package.string()};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back("/D=" + folder.string());
    return run(argv);
  }
  // Runs `argv` with its standard output (and that of what it starts) into `out`.
  int run_into(const std::vector<std::string>& argv, const fs::path& out) {
    // These pointers point into `argv`'s strings, which stay alive until `posix_spawn` returns.
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened on `out` with `O_TRUNC`, so each call starts from an empty file.
    // Anything the child starts inherits the same standard output.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // `posix_spawn` does not search PATH, so `argv[0]` must be a path to the program.
    const int err = ::posix_spawn(&pid, a[0], &actions, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Returns -1 both when the spawn failed and when the child ended by a signal rather than by
    // exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Returns at once without waiting. The pid is remembered so `TearDown` can kill and reap it.
  pid_t start(const std::vector<std::string>& argv) {
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), environ), 0);
    started.push_back(pid);
    return pid;
  }
  std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    // The `error_code` overload makes a missing folder yield an empty list instead of throwing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The program an entry file starts; "" when there is none or it is no entry of ours.
  std::string started_by(const fs::path& entry) { return entry_program(slurp(entry)).value_or(""); }
  // Returns "" when `read_install_entry` yields nothing, so a removed record compares unequal to
  // any real folder.
  std::string recorded_location() {
    const auto entry = read_install_entry(record.string());
    return entry ? entry->location : "";
  }
};

TEST_F(Package, InstallsSilentlyWritesTheRecordsAndTheEntries) {
  const fs::path folder = home.root / "My Apps" / "Quillary";
  const fs::path out = home.root / "out.txt";
  ASSERT_EQ(run_into({package.string(), "/S", "/D=" + folder.string()}, out), 0);
  // Silent mode must print nothing on standard output.
  EXPECT_EQ(slurp(out), "") << "silent";
  EXPECT_EQ(names_in(folder), kInstalledNames);
  // 0755: owner rwx, group and others r-x.
  EXPECT_TRUE(fs::status(folder / "Quillary").permissions() ==
              (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
               fs::perms::others_exec));
  const auto entry = read_install_entry(record.string());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->location, folder.string());
  EXPECT_EQ(entry->version, "0.9.3");
  const auto listed = nlohmann::json::parse(slurp(folder / ".quillary-install.json"));
  // "Files" lists the three payload files but not the folder's own record.
  EXPECT_EQ(listed["Files"], nlohmann::json({"Quillary", "quillary.png", "uninstall"}));
  EXPECT_EQ(listed, nlohmann::json::parse(slurp(record))) << "the folder keeps its own copy of the record";
  const std::string launcher = slurp(apps_entry);
  EXPECT_EQ(started_by(apps_entry), (folder / "Quillary").string());
  EXPECT_THAT(launcher, HasSubstr("\nIcon=" + (folder / "quillary.png").string() + "\n"));
  EXPECT_EQ(slurp(desktop_entry_file), launcher);

  // Again over the same folder: the files are replaced and nothing else is left behind.
  ASSERT_EQ(install(folder), 0);
  EXPECT_EQ(names_in(folder), kInstalledNames);

  // The uninstaller takes it all away again.
  ASSERT_EQ(run({(folder / "uninstall").string(), "/S"}), 0);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(apps_entry));
  EXPECT_FALSE(fs::exists(desktop_entry_file));
  EXPECT_FALSE(fs::exists(record));
}

// Each refused command line must end with `kAborted`. `args.back()` in the message tells which
// case failed.
TEST_F(Package, RefusesBadCommandLinesAndFoldersWithoutTouchingAnything) {
  fs::create_directories(home.root / "apps");
  const std::string h = home.home.string();
  const std::vector<std::vector<std::string>> refused{
      {"/D=" + (home.root / "q").string()},  // neither /S nor /P
      {"/S", "/D=relative/q"},
      {"/S", "/D=/"},
      {"/S", "/D=" + h},  // the home folder itself, however it is spelled
      {"/S", "/D=" + h + "/"},
      {"/S", "/D=" + h + "/Desktop/.."},
      {"/S", "/D=" + (home.root / "apps/../..").string() + "/.."},  // the root
      {"/S", "/s", "/D=" + (home.root / "q").string()},             // a switch it does not know
      {"/S", "_?=" + (home.root / "q").string()},                   // the uninstaller's
  };
  for (const auto& args : refused) {
    std::vector<std::string> argv{package.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(run(argv), installer::kAborted) << args.back();
  }
  // After every refusal, the home holds only the Desktop folder made by `SetUp`, and neither
  // target folder has gained anything.
  EXPECT_THAT(names_in(home.home), ElementsAre("Desktop"));
  EXPECT_THAT(names_in(home.root / "apps"), ElementsAre());
  EXPECT_FALSE(fs::exists(home.root / "q"));

  // A record that names the home folder does not lead an install there either.
  spit(record, nlohmann::json{{"InstallLocation", "\"" + h + "\""}}.dump());
  // Without "/D=", the folder comes from the record, and a record that names the home is refused
  // like a typed home folder.
  EXPECT_EQ(run({package.string(), "/S"}), installer::kAborted);
  EXPECT_FALSE(fs::exists(home.home / "Quillary"));
  // Without a record and a folder: the default place under the data folder.
  fs::remove(record);
  ASSERT_EQ(run({package.string(), "/S"}), 0);
  EXPECT_TRUE(fs::exists(home.home / ".local/share/Quillary/Quillary"));
}

TEST_F(Package, ARecordPlaceThatIsNoFileStopsTheInstallBeforeAnythingChanges) {
  // The record's path is taken by a directory, so the record cannot be written there.
  fs::create_directories(record);  // a folder where the record goes
  const fs::path folder = home.root / "q";
  EXPECT_EQ(install(folder), installer::kWriteFailed);
  // Neither the folder nor the menu entry exists, so the failure comes before any file is placed
  // or any entry is written.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(apps_entry));
}

TEST_F(Package, PassiveModeShowsItsProgress) {
  const fs::path out = home.root / "out.txt";
  const fs::path folder = home.root / "q";
  ASSERT_EQ(run_into({package.string(), "/P", "/D=" + folder.string()}, out), 0);
  EXPECT_EQ(slurp(out), "Installing Quillary 0.9.3 into " + folder.string() +
                            "...\n"
                            "Creating the menu and desktop entries...\n"
                            "Quillary 0.9.3 is installed.\n");
  EXPECT_TRUE(fs::exists(desktop_entry_file)) << "a passive install makes the desktop entry as a silent one does";
  // `run_into` truncates `out`, so the check below sees only the uninstaller's lines.
  ASSERT_EQ(run_into({(folder / "uninstall").string(), "/P"}, out), 0);
  EXPECT_EQ(slurp(out), "Removing Quillary from " + folder.string() + "...\nQuillary is removed.\n");
}

TEST_F(Package, NoShortcutsAndUpdateMakeNoNewEntries) {
  const fs::path folder = home.root / "q";
  ASSERT_EQ(install(folder, {"/S", "/NS"}), 0);
  EXPECT_TRUE(fs::exists(folder / "Quillary"));
  EXPECT_FALSE(fs::exists(apps_entry));
  EXPECT_FALSE(fs::exists(desktop_entry_file));

  // An update keeps the choice of the install it updates: the menu entry that is
  // there is renewed, the desktop entry the user removed stays away.
  ASSERT_EQ(install(folder), 0);
  fs::remove(desktop_entry_file);
  // An older menu entry whose `Exec` starts this folder's program, so the installer counts it as
  // its own and renews it.
  spit(apps_entry, "[Desktop Entry]\nName=Quillary (old)\nExec=\"" + (folder / "Quillary").string() + "\"\n");
  ASSERT_EQ(install(folder, {"/S", "/UPDATE"}), 0);
  EXPECT_THAT(slurp(apps_entry), HasSubstr("\nName=Quillary\n"));
  EXPECT_FALSE(fs::exists(desktop_entry_file));
}

TEST_F(Package, RestartStartsTheProgramWithItsArguments) {
  const fs::path out = home.root / "out.txt";
  const fs::path folder = home.root / "q";
  ASSERT_EQ(run_into({package.string(), "/S", "/R", "/ARGS", "--version", "/D=" + folder.string()}, out), 0);
  // The started program may outlive the installer. Its output reaches `out` only because it
  // inherits the redirected standard output, hence the polling.
  EXPECT_TRUE(eventually([&] { return slurp(out) == "Quillary 0.9.3\n"; })) << slurp(out);
  // Without /R nothing is started.
  ASSERT_EQ(run_into({package.string(), "/S", "/ARGS", "--version", "/D=" + folder.string()}, out), 0);
  // An absence cannot be polled for, so a fixed 300 ms wait is given to a program that might have
  // been started.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(slurp(out), "");
}

TEST_F(Package, TheEarlierMainBinaryGoesAndItsEntriesFollowTheNewOne) {
  const fs::path folder = home.root / "q";
  const std::string old_exe = (folder / "Quillary-classic").string();
  spit(folder / "Quillary-classic", "the old program");
  spit(folder / "notes.txt", "the user's own");
  spit(record, nlohmann::json{{"MainBinaryName", "Quillary-classic"},
                              {"InstallLocation", "\"" + folder.string() + "\""},
                              {"Files", {"Quillary-classic"}}}
                   .dump());
  const std::string old_entry = desktop_entry(old_exe, folder.string(), "");
  spit(apps_entry, old_entry);
  spit(desktop_entry_file, old_entry);
  ASSERT_EQ(install(folder, {"/S", "/UPDATE"}), 0);
  // Quillary-classic, the recorded earlier main binary, is gone. "notes.txt" stays because it was
  // never in the record's "Files".
  EXPECT_EQ(names_in(folder),
            (std::vector<std::string>{".quillary-install.json", "Quillary", "notes.txt", "quillary.png", "uninstall"}));
  EXPECT_EQ(started_by(apps_entry), (folder / "Quillary").string()) << "retargeted, even in update mode";
  EXPECT_EQ(started_by(desktop_entry_file), (folder / "Quillary").string());
  const auto written = nlohmann::json::parse(slurp(record));
  EXPECT_EQ(written["MainBinaryName"], "Quillary");
  EXPECT_EQ(written["Files"], nlohmann::json({"Quillary", "quillary.png", "uninstall"}));

  // A recorded name that is no plain file name, or a record of another folder,
  // removes nothing.
  struct Case {
    std::string main_binary;
    fs::path recorded_folder;
    fs::path file;
  };
  const fs::path other = home.root / "other";
  for (const Case& c :
       {Case{"../outside", folder, home.root / "outside"}, Case{"keep-me", other, folder / "keep-me"}}) {
    spit(c.file, "keep");
    spit(record, nlohmann::json{{"MainBinaryName", c.main_binary},
                                {"InstallLocation", "\"" + c.recorded_folder.string() + "\""}}
                     .dump());
    ASSERT_EQ(install(folder), 0) << c.main_binary;
    EXPECT_EQ(slurp(c.file), "keep") << c.main_binary;
  }
}

TEST_F(Package, AUsersOwnFilesAreNeverReplacedOrRemoved) {
  const fs::path folder = home.root / "shared";
  // A program, an uninstaller or a folder record that the installer did not put
  // there stops the install, and nothing changes.
  for (const char* name : {"Quillary", "uninstall", ".quillary-install.json"}) {
    fs::remove_all(folder);
    spit(folder / name, "#!/bin/sh\necho mine\n");
    spit(folder / "quillary.png", "my picture");
    // The foreign file is the one named in this iteration. Two entries remain: it and the user's
    // picture.
    EXPECT_EQ(install(folder), installer::kNotOurs) << name;
    EXPECT_EQ(slurp(folder / name), "#!/bin/sh\necho mine\n") << name;
    EXPECT_EQ(names_in(folder).size(), 2u) << name;
    EXPECT_FALSE(fs::exists(record)) << name;
    EXPECT_FALSE(fs::exists(apps_entry)) << name;
  }

  // The icon only dresses the entries: the user's own picture stays, and the
  // entries go without an icon.
  fs::remove(folder / ".quillary-install.json");
  ASSERT_EQ(install(folder), 0);
  EXPECT_EQ(slurp(folder / "quillary.png"), "my picture");
  EXPECT_THAT(slurp(apps_entry), ::testing::Not(HasSubstr("Icon=")));
  // "Files" leaves out the picture, so the uninstaller does not remove it.
  EXPECT_EQ(nlohmann::json::parse(slurp(record))["Files"], nlohmann::json({"Quillary", "uninstall"}));
  ASSERT_EQ(install(folder), 0) << "an update over it keeps it too";
  EXPECT_EQ(slurp(folder / "quillary.png"), "my picture");

  ASSERT_EQ(run({(folder / "uninstall").string(), "/S"}), 0);
  EXPECT_THAT(names_in(folder), ElementsAre("quillary.png"));
  EXPECT_EQ(slurp(folder / "quillary.png"), "my picture");

  // Entries by our name that are not the installer's stay as they are.
  const std::string mine = "[Desktop Entry]\nExec=\"/usr/bin/my-journal\"\n";
  spit(apps_entry, mine);
  fs::remove(desktop_entry_file);
  // The desktop entry's path is a symlink to a directory. It must survive both the install and the
  // uninstall.
  fs::create_directory_symlink(home.root, desktop_entry_file);
  // Installed into a different folder. The menu entry by our name starts another program, so it
  // stays as written above.
  ASSERT_EQ(install(home.root / "q"), 0);
  EXPECT_EQ(slurp(apps_entry), mine);
  EXPECT_TRUE(fs::is_symlink(desktop_entry_file));
  ASSERT_EQ(run({(home.root / "q/uninstall").string(), "/S"}), 0);
  EXPECT_EQ(slurp(apps_entry), mine);
  EXPECT_TRUE(fs::is_symlink(desktop_entry_file));
}

TEST_F(Package, TwoInstallsAndOneUninstall) {
  const fs::path a = home.root / "a" / "Quillary", b = home.root / "b" / "Quillary";
  ASSERT_EQ(install(a), 0);
  ASSERT_EQ(install(b), 0);
  // An autostart entry written here for b. The final uninstall must remove it too.
  spit(autostart_entry_file, desktop_entry((b / "Quillary").string(), b.string(), ""));
  EXPECT_EQ(started_by(apps_entry), (b / "Quillary").string()) << "the newest install has the menu";
  EXPECT_EQ(recorded_location(), b.string());

  // Uninstalling the older install a leaves b's files, its entries and the record naming b.
  ASSERT_EQ(run({(a / "uninstall").string(), "/S"}), 0);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(names_in(b), kInstalledNames);
  EXPECT_EQ(started_by(apps_entry), (b / "Quillary").string());
  EXPECT_EQ(started_by(desktop_entry_file), (b / "Quillary").string());
  EXPECT_EQ(started_by(autostart_entry_file), (b / "Quillary").string());
  EXPECT_EQ(recorded_location(), b.string());

  ASSERT_EQ(run({(b / "uninstall").string(), "/S"}), 0);
  EXPECT_FALSE(fs::exists(b));
  for (const auto& gone : {apps_entry, desktop_entry_file, autostart_entry_file, record})
    EXPECT_FALSE(fs::exists(gone)) << gone;
}

TEST_F(Package, AnUninstallerRemovesOnlyTheInstallInItsOwnFolder) {
  const fs::path folder = home.root / "q";
  ASSERT_EQ(install(folder), 0);
  const fs::path other = home.root / "other";
  for (const char* name : {"Quillary", "uninstall", "quillary.png"}) spit(other / name, "the user's");
  // "_?=" points the uninstaller at a folder that is not its own. It aborts, and both folders keep
  // all their files.
  EXPECT_EQ(run({(folder / "uninstall").string(), "/S", "_?=" + other.string()}), installer::kAborted);
  EXPECT_EQ(names_in(other).size(), 3u);
  EXPECT_EQ(names_in(folder), kInstalledNames);

  // A copy of the uninstaller in a folder without an install of its own removes nothing.
  const fs::path loose = home.root / "loose";
  fs::create_directories(loose);
  fs::copy_file(folder / "uninstall", loose / "uninstall");
  spit(loose / "Quillary", "the user's");
  // This copy's folder has no install record, so it aborts. The real install's menu entry also
  // survives.
  EXPECT_EQ(run({(loose / "uninstall").string(), "/S"}), installer::kAborted);
  EXPECT_THAT(names_in(loose), ElementsAre("Quillary", "uninstall"));
  EXPECT_TRUE(fs::exists(apps_entry));

  // Its own folder, however it is spelled, is fine.
  ASSERT_EQ(run({(folder / "uninstall").string(), "/S", "_?=" + (home.root / "other/../q/").string()}), 0);
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(Package, TheRecordNamesTheFolderAsItReallyIs) {
  fs::create_directories(home.root / "real");
  fs::create_directory_symlink(home.root / "real", home.root / "link");
  const struct {
    fs::path typed, real;
  } cases[] = {
      {home.root / "link" / "Quillary", home.root / "real" / "Quillary"},
      {home.root / "real" / "not-made" / ".." / "dotted", home.root / "real" / "dotted"},
  };
  // Each typed folder is recorded and used in the entry as its resolved path. After the uninstall,
  // no record points at the typed spelling.
  for (const auto& c : cases) {
    ASSERT_EQ(install(c.typed), 0) << c.typed;
    EXPECT_EQ(recorded_location(), c.real.string());
    EXPECT_EQ(started_by(apps_entry), (c.real / "Quillary").string());
    ASSERT_EQ(run({(c.real / "uninstall").string(), "/S"}), 0);
    EXPECT_FALSE(fs::exists(record)) << "no stale record: " << c.typed;
    EXPECT_FALSE(fs::exists(apps_entry));
  }
  // The ".." is resolved without creating "not-made" on the way.
  EXPECT_FALSE(fs::exists(home.root / "real" / "not-made"));
}

TEST_F(Package, TheDesktopEntryGoesIntoTheUsersDesktopFolder) {
  EnvScope env;
  const fs::path user_dirs = home.home / ".config/user-dirs.dirs";
  struct Case {
    std::string user_dirs;  // "" for no file
    std::string env_desktop;
    std::optional<fs::path> entry;  // none: no desktop entry anywhere
  };
  // The cases show that a folder set in user-dirs.dirs wins over the environment variable. A
  // desktop set to the home itself means no desktop entry is written.
  const Case cases[] = {
      {"", "", home.home / "Desktop/quillary.desktop"},  // made when missing
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "", home.home / "Bureau/quillary.desktop"},
      {"", (home.root / "desk").string(), home.root / "desk/quillary.desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", (home.root / "desk").string(), home.home / "Bureau/quillary.desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "", std::nullopt},  // the desktop turned off
  };
  for (const Case& c : cases) {
    // Everything from the previous case is removed, including the Desktop folder made by `SetUp`.
    // The first case therefore checks that the folder is created.
    for (const auto& p : {home.home / "Desktop", home.home / "Bureau", home.root / "desk", user_dirs})
      fs::remove_all(p);
    if (!c.user_dirs.empty()) spit(user_dirs, c.user_dirs);
    // The variable is unset, so a value set by an earlier iteration does not carry into this case.
    if (c.env_desktop.empty())
      ::unsetenv("XDG_DESKTOP_DIR");
    else
      env.set("XDG_DESKTOP_DIR", c.env_desktop);
    const fs::path folder = home.root / "q";
    ASSERT_EQ(install(folder), 0) << c.user_dirs << c.env_desktop;
    if (c.entry) {
      EXPECT_EQ(started_by(*c.entry), (folder / "Quillary").string()) << c.user_dirs << c.env_desktop;
    } else {
      // With the desktop turned off, no entry lands in the home and no Desktop folder is made.
      EXPECT_FALSE(fs::exists(home.home / "quillary.desktop"));
      EXPECT_FALSE(fs::exists(home.home / "Desktop"));
    }
    ASSERT_EQ(run({(folder / "uninstall").string(), "/S"}), 0);
    if (c.entry) EXPECT_FALSE(fs::exists(*c.entry));
  }
}

TEST_F(Package, ARunningCopyIsAskedToStopBeforeItIsReplaced) {
  const fs::path folder = home.root / "q";
  fs::create_directories(folder);
  ASSERT_EQ(install(folder), 0);
  fs::remove(folder / "Quillary");
  // A copy of `/bin/sleep` at the program's path gives a running process whose executable is
  // folder/Quillary.
  fs::copy_file("/bin/sleep", folder / "Quillary");
  const pid_t running = start({(folder / "Quillary").string(), "60"});
  // Waits until the process can be found by its executable, before the install tries to stop it.
  ASSERT_TRUE(eventually([&] { return !processes_running((folder / "Quillary").string()).empty(); }));
  ASSERT_EQ(install(folder), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(running, &status, 0), running);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);  // asked, not killed
  // The reinstall has put the package's program back in place of the sleep copy.
  EXPECT_NE(slurp(folder / "Quillary"), slurp("/bin/sleep"));
}

TEST_F(Package, ACopyThatWillNotStopIsLeftRunningAndTheInstallRefused) {
  const fs::path folder = home.root / "q";
  fs::create_directories(folder);
  // `QUILL_STUB_PACKAGE` is used as the program. `STUB_IGNORE_TERM` and `STUB_READY`, set below,
  // reach it through the inherited environment.
  fs::copy_file(QUILL_STUB_PACKAGE, folder / "Quillary");
  EnvScope env;
  env.set("STUB_IGNORE_TERM", "1");
  const fs::path ready = home.root / "stub-ready";
  env.set("STUB_READY", ready.string());
  const pid_t stubborn = start({(folder / "Quillary").string()});
  const std::string exe = (folder / "Quillary").string();
  // Only once it ignores SIGTERM is it a program that will not stop.
  ASSERT_TRUE(eventually([&] { return fs::exists(ready); }));
  // Gives the process 300 as the wait argument of `stop_running`. Since it ignores SIGTERM, the
  // result must be false.
  EXPECT_FALSE(installer::stop_running(exe, 300));
  // Signal 0 only checks that the pid exists. The process is still alive because `stop_running`
  // never sends SIGKILL. `TearDown` kills it afterwards.
  EXPECT_EQ(::kill(stubborn, 0), 0) << "never killed";
  EXPECT_EQ(processes_running(exe), std::vector<int>{stubborn});
}

TEST_F(Package, TheEarlierProductsUninstallerRunsOnlyWhenItIsReallyTheirs) {
  const fs::path old = home.root / "Fernhollow";
  const fs::path marks = home.root / "legacy-args.txt";
  const fs::path legacy_record = home.home / ".config/tessaly-studio/installs/Fernhollow.json";
  EnvScope env;
  // The stub appends the arguments it gets to this file, so its absence means the stub never ran.
  env.set("STUB_RECORD", marks.string());
  // The location is padded with spaces and wrapped in quotes, so the record reader must trim both.
  const nlohmann::json real_record{{"InstallLocation", " \"" + old.string() + "\" "},
                                   {"MainBinaryName", "Fernhollow"},
                                   {"UninstallString", "\"" + (old / "uninstall").string() + "\""}};
  // Resets to a valid earlier install each time: the folder, the stub as its uninstaller, the
  // program file and the record.
  const auto plant = [&](const nlohmann::json& rec) {
    fs::remove_all(old);
    fs::remove(marks);
    fs::create_directories(old);
    fs::copy_file(QUILL_STUB_PACKAGE, old / "uninstall");
    spit(old / "Fernhollow", "the old program");
    spit(legacy_record, rec.dump());
  };
  const fs::path folder = home.root / "q";

  // The record, the program file and a compiled uninstaller together: it runs once,
  // then the uninstaller goes and the record is settled.
  plant(real_record);
  ASSERT_EQ(install(folder), 0);
  // The stub ran with "/S" and "_?=" set to the earlier folder.
  EXPECT_THAT(slurp(marks), ::testing::StartsWith("/S\n_?=" + old.string() + "\n"));
  EXPECT_FALSE(fs::exists(old / "uninstall"));
  EXPECT_FALSE(fs::exists(legacy_record));
  const std::string after_first = slurp(marks);
  ASSERT_EQ(install(folder), 0);
  // `marks` has not changed, since the uninstaller and the record were removed by the first
  // install.
  EXPECT_EQ(slurp(marks), after_first) << "never run a second time";

  // Into the earlier product's own folder: its uninstaller runs first and makes way.
  plant(real_record);
  ASSERT_EQ(install(old), 0);
  EXPECT_THAT(slurp(marks), ::testing::StartsWith("/S\n_?=" + old.string() + "\n"));
  EXPECT_EQ(recorded_location(), old.string());
  // The earlier uninstaller ran and was then replaced by this install's own.
  EXPECT_TRUE(fs::exists(old / "uninstall"));  // now this install's own

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case not_theirs[] = {
      {"a user's own script",
       [&] {
         fs::remove(old / "uninstall");
         spit(old / "uninstall", "#!/bin/sh\necho ran >> " + marks.string() + "\n");
         fs::permissions(old / "uninstall", fs::perms::owner_all);
       }},
      {"no program file", [&] { fs::remove(old / "Fernhollow"); }},
      {"an uninstaller that is a link",
       [&] {
         fs::remove(old / "uninstall");
         fs::create_symlink(QUILL_STUB_PACKAGE, old / "uninstall");
       }},
      {"a record naming another uninstaller",
       [&] {
         auto rec = real_record;
         rec["UninstallString"] = (old / "other").string();
         spit(legacy_record, rec.dump());
       }},
      {"a record naming no plain program file",
       [&] {
         auto rec = real_record;
         rec["MainBinaryName"] = "../Fernhollow/Fernhollow";
         spit(legacy_record, rec.dump());
       }},
      {"a record naming the home folder",
       [&] {
         auto rec = real_record;
         rec["InstallLocation"] = home.home.string();
         spit(legacy_record, rec.dump());
         // The program file and the stub uninstaller are placed in the home, so only the home
         // location itself rules this record out.
         spit(home.home / "Fernhollow", "x");
         fs::copy_file(QUILL_STUB_PACKAGE, home.home / "uninstall");
       }},
  };
  // Each case must still install successfully, run nothing, remove nothing and leave the earlier
  // record byte for byte.
  for (const Case& c : not_theirs) {
    plant(real_record);
    c.change();
    const std::string record_before = slurp(legacy_record);
    ASSERT_EQ(install(folder), 0) << c.what;
    EXPECT_FALSE(fs::exists(marks)) << c.what << ": nothing is run";
    // `symlink_status` is used, so a link at the uninstaller's path counts as present whatever it
    // points to.
    EXPECT_TRUE(fs::exists(fs::symlink_status(old / "uninstall"))) << c.what << ": nothing is removed";
    EXPECT_EQ(slurp(legacy_record), record_before) << c.what;
  }
}

TEST_F(Package, ARerunRemovesWhatAKilledInstallLeft) {
  const fs::path folder = home.root / "q";
  const fs::path staged = home.root / "staged";
  // `QUILL_PAUSING_PACKAGE` is used as the installer. It creates the `QUILL_TEST_STAGED` file
  // after staging its files.
  const fs::path pausing = home.root / "quillary-installer-pausing";
  fs::copy_file(QUILL_PAUSING_PACKAGE, pausing);
  EnvScope env;
  env.set("QUILL_TEST_STAGED", staged.string());
  const pid_t killed = start({pausing.string(), "/S", "/D=" + folder.string()});
  ::unsetenv("QUILL_TEST_STAGED");
  ASSERT_TRUE(eventually([&] { return fs::exists(staged); }));
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
  // The killed installer has already been reaped, so `TearDown` must not signal its now-free id.
  started.clear();
  // Staged files are named ".<name>.new-<pid>". For a killed pid of 1234, that gives
  // ".Quillary.new-1234".
  const std::string tag = ".new-" + std::to_string(killed);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{".Quillary" + tag, ".quillary.png" + tag, ".uninstall" + tag}));

  // Beside them: a staged file of an install that still runs (this process), a link
  // by a staged name, and names that only look like ours.
  const std::string dead = std::to_string(dead_pid());
  const std::string live = ".Quillary.new-" + std::to_string(::getpid());
  spit(folder / live, "in use");
  spit(home.root / "outside", "not ours");
  fs::create_symlink(home.root / "outside", folder / (".uninstall.new-" + dead));
  spit(folder / (".Quillary.new-" + dead + "x"), "a user's");
  // A half-written menu entry is staged beside the real one with ".tmp-<pid>". The rerun removes
  // it.
  spit(apps_entry.string() + ".tmp-" + dead, "half an entry");

  ASSERT_EQ(install(folder), 0);
  std::vector<std::string> want = kInstalledNames;
  // Kept are the look-alike name with its trailing "x", the live process's staged file, and the
  // staged name that is a symlink. Its target is also untouched.
  want.insert(want.end(), {".Quillary.new-" + dead + "x", live, ".uninstall.new-" + dead});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names_in(folder), want);
  EXPECT_EQ(slurp(home.root / "outside"), "not ours");
  EXPECT_FALSE(fs::exists(apps_entry.string() + ".tmp-" + dead));
}

}  // namespace
}  // namespace quill::setup
