// The installer package itself, run as the setup runs it, into a temporary home.
#include "installer/installer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "common/record.hpp"
#include "tests/test_home.hpp"

extern char** environ;

namespace quill::setup {
namespace {

using testing_support::EnvScope;
using testing_support::slurp;
using testing_support::spit;
using testing_support::TestHome;
namespace fs = std::filesystem;

class Package : public ::testing::Test {
 protected:
  TestHome home;
  fs::path package = home.root / "quillary-installer";
  std::vector<pid_t> started;

  void SetUp() override {
    fs::copy_file(QUILL_REAL_PACKAGE, package);
    fs::permissions(package, fs::perms::owner_all);
    fs::create_directories(home.home / "Desktop");
  }
  void TearDown() override {
    for (pid_t pid : started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  int run(const std::vector<std::string>& args) { return installer::run_and_wait(args); }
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
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Package, InstallsSilentlyWritesTheRecordAndTheEntries) {
  const fs::path folder = home.root / "My Apps" / "Quillary";
  ASSERT_EQ(run({package.string(), "/S", "/D=" + folder.string()}), 0);
  EXPECT_THAT(names_in(folder), ::testing::ElementsAre("Quillary", "quillary.png", "uninstall"));
  EXPECT_TRUE(fs::status(folder / "Quillary").permissions() ==
              (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
               fs::perms::others_exec));
  const auto entry = read_install_entry((home.home / ".config/tessaly-studio/installs/Quillary.json").string());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->location, folder.string());
  EXPECT_EQ(entry->version, "0.9.3");
  const std::string launcher = slurp(home.home / ".local/share/applications/quillary.desktop");
  EXPECT_NE(launcher.find("\nExec=\"" + (folder / "Quillary").string() + "\"\n"), std::string::npos);
  EXPECT_EQ(slurp(home.home / "Desktop/quillary.desktop"), launcher);

  // Again over the same folder: the files are replaced and nothing else is left behind.
  ASSERT_EQ(run({package.string(), "/S", "/D=" + folder.string()}), 0);
  EXPECT_THAT(names_in(folder), ::testing::ElementsAre("Quillary", "quillary.png", "uninstall"));

  // The uninstaller takes it all away again.
  ASSERT_EQ(run({(folder / "uninstall").string(), "/S"}), 0);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(home.home / ".local/share/applications/quillary.desktop"));
  EXPECT_FALSE(fs::exists(home.home / "Desktop/quillary.desktop"));
  EXPECT_FALSE(fs::exists(home.home / ".config/tessaly-studio/installs/Quillary.json"));
}

TEST_F(Package, RefusesWithoutSilentModeOrWithABadFolder) {
  EXPECT_EQ(run({package.string(), "/D=" + (home.root / "q").string()}), installer::kAborted);
  EXPECT_EQ(run({package.string(), "/S", "/D=relative/q"}), installer::kAborted);
  EXPECT_EQ(run({package.string(), "/S", "/D=/"}), installer::kAborted);
  EXPECT_FALSE(fs::exists(home.root / "q"));
  // Without a folder: the default place under the data folder.
  ASSERT_EQ(run({package.string(), "/S"}), 0);
  EXPECT_TRUE(fs::exists(home.home / ".local/share/Quillary/Quillary"));
}

TEST_F(Package, ARunningCopyIsAskedToStopBeforeItIsReplaced) {
  const fs::path folder = home.root / "q";
  fs::create_directories(folder);
  fs::copy_file("/bin/sleep", folder / "Quillary");
  const pid_t running = start({(folder / "Quillary").string(), "60"});
  while (installer::processes_running((folder / "Quillary").string()).empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(run({package.string(), "/S", "/D=" + folder.string()}), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(running, &status, 0), running);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);  // asked, not killed
  EXPECT_NE(slurp(folder / "Quillary"), slurp("/bin/sleep"));
}

TEST_F(Package, ACopyThatWillNotStopIsLeftRunningAndTheInstallRefused) {
  const fs::path folder = home.root / "q";
  fs::create_directories(folder);
  fs::copy_file(QUILL_STUB_PACKAGE, folder / "Quillary");
  EnvScope env;
  env.set("STUB_IGNORE_TERM", "1");
  const fs::path ready = home.root / "stub-ready";
  env.set("STUB_READY", ready.string());
  const pid_t stubborn = start({(folder / "Quillary").string()});
  const std::string exe = (folder / "Quillary").string();
  // Only once it ignores SIGTERM is it a program that will not stop.
  while (!fs::exists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(installer::stop_running(exe, 300));
  EXPECT_EQ(::kill(stubborn, 0), 0) << "never killed";
  EXPECT_EQ(installer::processes_running(exe), std::vector<int>{stubborn});
}

TEST_F(Package, TheEarlierProductsUninstallerRunsOnlyWhenItIsTheUsersOwnFile) {
  const fs::path old = home.root / "Fernhollow";
  const fs::path marks = home.root / "legacy-args.txt";
  fs::create_directories(old);
  fs::copy_file(QUILL_STUB_PACKAGE, old / "uninstall");
  spit(home.home / ".config/tessaly-studio/installs/Fernhollow.json",
       nlohmann::json{{"InstallLocation", " \"" + old.string() + "\" "}}.dump());
  EnvScope env;
  env.set("STUB_RECORD", marks.string());
  ASSERT_EQ(run({package.string(), "/S", "/D=" + (home.root / "q").string()}), 0);
  EXPECT_THAT(slurp(marks), ::testing::StartsWith("/S\n_?=" + old.string() + "\n"));
  EXPECT_FALSE(fs::exists(old)) << "the emptied old folder goes";

  // A link in its place is not followed, and nothing is run.
  fs::remove(marks);
  fs::create_directories(old);
  fs::create_symlink(QUILL_STUB_PACKAGE, old / "uninstall");
  ASSERT_EQ(run({package.string(), "/S", "/D=" + (home.root / "q").string()}), 0);
  EXPECT_FALSE(fs::exists(marks));
  EXPECT_TRUE(installer::own_regular_file(QUILL_STUB_PACKAGE));
  EXPECT_FALSE(installer::own_regular_file((old / "uninstall").string()));
}

}  // namespace
}  // namespace quill::setup
