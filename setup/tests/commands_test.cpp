// The setup's commands over a temporary home, with a recording stand-in for the
// installer package.
#include "wizard/commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <future>

#include "common/entries.hpp"
#include "common/places.hpp"
#include "common/text_rules.hpp"
#include "tests/test_home.hpp"
#include "wizard/install.hpp"

// posix_spawn takes the environment explicitly; this process's own environment is passed on.
extern char** environ;

namespace quill::setup {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::EnvScope;
using testing_support::slurp;
using testing_support::spit;
using testing_support::TestHome;
namespace fs = std::filesystem;

// Read once into a function-local static, so the spans handed out by stub_package keep pointing at
// live bytes for the whole test run.
const std::string& stub_bytes() {
  static const std::string bytes = slurp(QUILL_STUB_PACKAGE);
  return bytes;
}

// Views the same bytes as unsigned; nothing is copied, so the span depends on the static string
// above.
std::span<const unsigned char> stub_package() {
  return {reinterpret_cast<const unsigned char*>(stub_bytes().data()), stub_bytes().size()};
}

struct Recorded {
  std::vector<int> steps;
  InstallOutcome outcome;
};

// Steps are pushed in the order run_install emits them, so tests can check both which stages ran
// and their sequence.
Recorded install_with_stub(const InstallOptions& options) {
  Recorded r;
  r.outcome = run_install(options, stub_package(), [&](int s) { r.steps.push_back(s); });
  return r;
}

// A process id that no process has any more.
int dead_pid() {
  // /bin/true exits at once and waitpid reaps it, so the returned id belongs to no living process
  // when it is used below.
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  EXPECT_EQ(::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ), 0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// getline splits on newlines; a trailing newline adds no empty last element.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

class Install : public ::testing::Test {
 protected:
  TestHome home;
  EnvScope env;
  // The stub package writes one line per argument it received into this file, whose path it reads
  // from STUB_RECORD.
  fs::path record = home.root / "stub-record.txt";
  void SetUp() override {
    ASSERT_FALSE(stub_bytes().empty());
    env.set("STUB_RECORD", record.string());
    fs::create_directories(home.home / "Desktop");
  }
  // Temporary installer folders still under the cache folder.
  std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overload yields an empty list when .cache does not exist instead of throwing.
    for (const auto& e : fs::directory_iterator(home.home / ".cache", ec)) out.push_back(e.path().filename().string());
    return out;
  }
};

// The folder is given with outer blanks and a trailing "//": the stub must receive it cleaned,
// with the inner blank kept.
TEST_F(Install, RunsThePackageSilentlyIntoTheCleanedFolderAndAppliesTheChoices) {
  env.set("STUB_MAKE_EXE", "1");
  const fs::path folder = home.root / "My Apps" / "Quillary";
  const std::string exe = (folder / "Quillary").string();
  // A desktop entry pointing at this install's program; since desktop is false here, the install
  // must remove it.
  spit(home.home / "Desktop" / "quillary.desktop", desktop_entry(exe, folder.string(), ""));  // as the package makes it
  const Recorded r = install_with_stub({"  " + folder.string() + "//  ", /*desktop=*/false, /*startup=*/true});
  ASSERT_TRUE(r.outcome.ok) << r.outcome.text;
  EXPECT_EQ(r.outcome.text, exe);
  // All four stages ran; the failure tests below stop after stage 2.
  EXPECT_THAT(r.steps, ElementsAre(1, 2, 3, 4));
  // One argument per switch: the folder travels whole, blanks and all, never through a shell.
  EXPECT_THAT(lines(slurp(record)), ElementsAre("/S", "/D=" + folder.string(), "dir-mode 700"));
  // The temporary package under .cache is deleted after a successful run.
  EXPECT_TRUE(leftovers().empty()) << "the temporary installer is removed";
  EXPECT_FALSE(fs::exists(home.home / "Desktop" / "quillary.desktop"));  // not wanted
  // startup is true, so an autostart entry for this install's program is written.
  EXPECT_EQ(entry_program(slurp(home.home / ".config" / "autostart" / "quillary.desktop")), exe);
}

TEST_F(Install, KeepsTheDesktopEntryAndDropsAutostartWhenAsked) {
  env.set("STUB_MAKE_EXE", "1");
  const fs::path folder = home.root / "q";
  spit(home.home / "Desktop" / "quillary.desktop", desktop_entry((folder / "Quillary").string(), folder.string(), ""));
  // One autostart entry for Quillary: also one that starts another install goes.
  spit(home.home / ".config" / "autostart" / "quillary.desktop", autostart_entry("/elsewhere/Quillary"));
  // desktop true keeps the existing entry; startup false removes the autostart entry even though
  // it points at another install.
  const Recorded r = install_with_stub({folder.string(), true, false});
  ASSERT_TRUE(r.outcome.ok) << r.outcome.text;
  EXPECT_TRUE(fs::exists(home.home / "Desktop" / "quillary.desktop"));
  EXPECT_FALSE(fs::exists(home.home / ".config" / "autostart" / "quillary.desktop"));
  // Without an autostart entry to remove, the install succeeds all the same.
  EXPECT_TRUE(install_with_stub({folder.string(), true, false}).outcome.ok);
}

// Files with our entries' names whose Exec is not our program are left byte for byte, whichever
// choices are made.
TEST_F(Install, TheUsersOwnFilesByOurEntriesNamesStay) {
  env.set("STUB_MAKE_EXE", "1");
  const fs::path desktop = home.home / "Desktop" / "quillary.desktop";
  const fs::path autostart = home.home / ".config" / "autostart" / "quillary.desktop";
  const std::string mine = "[Desktop Entry]\nExec=\"/usr/bin/my-tool\"\n";
  spit(desktop, mine);
  spit(autostart, mine);
  for (const bool choice : {false, true}) {
    ASSERT_TRUE(install_with_stub({(home.root / "q").string(), choice, choice}).outcome.ok);
    EXPECT_EQ(slurp(desktop), mine) << choice;
    EXPECT_EQ(slurp(autostart), mine) << choice;
  }
}

// Each folder here is refused before any stage: empty or blank text, the root, relative paths,
// quotes, a newline, the home folder directly or through "..", a path climbing above the test
// root, and folders already holding a user's uninstall or Quillary file.
TEST_F(Install, RefusedFoldersSendNoStepAndRunNothing) {
  const fs::path users = home.root / "users";
  spit(users / "uninstall", "#!/bin/sh\n");
  const fs::path users_program = home.root / "users-program";
  spit(users_program / "Quillary", "mine");
  const std::string h = home.home.string();
  for (const std::string dir :
       {std::string(""), std::string("   "), std::string("/"), std::string("Quillary"), std::string("apps/Quillary"),
        std::string("/home/u/\"x\""), std::string("/a\nb"), h, h + "/Desktop/..",
        (home.root / "..").string() + "/../..", users.string(), users_program.string()}) {
    const Recorded r = install_with_stub({dir, true, true});
    EXPECT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.text, "Pick a valid folder to install in.") << dir;
    EXPECT_TRUE(r.steps.empty()) << dir;
  }
  // The stub never ran, since it would have written its record file.
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(Install, TheEarlierProductsFolderIsNoRefusal) {
  // Its uninstaller is in the way only until the package has run it.
  env.set("STUB_MAKE_EXE", "1");
  const fs::path old = home.root / "Fernhollow";
  spit(old / "Fernhollow", "the old program");
  // The earlier product's uninstaller is the package file itself, and the record below names its
  // folder.
  fs::copy_file(QUILL_STUB_PACKAGE, old / "uninstall");
  // The earlier product's record: with InstallLocation naming this folder, the uninstaller in it
  // is accepted as that product's.
  spit(home.home / ".config/tessaly-studio/installs/Fernhollow.json",
       nlohmann::json{{"InstallLocation", old.string()}}.dump());
  EXPECT_TRUE(install_with_stub({old.string(), true, false}).outcome.ok);
  // The same uninstaller with no record of the earlier product behind it is the user's.
  fs::create_directories(home.root / "mine");
  fs::copy_file(QUILL_STUB_PACKAGE, home.root / "mine" / "uninstall");
  // The same file without such a record counts as the user's and the folder is refused.
  EXPECT_EQ(install_with_stub({(home.root / "mine").string(), true, false}).outcome.text,
            "Pick a valid folder to install in.");
}

TEST_F(Install, ARerunRemovesThePackagesThatStoppedSetupsLeft) {
  env.set("STUB_MAKE_EXE", "1");
  const fs::path cache = home.home / ".cache";
  // Folder names carry a process id; a dead id marks a setup that stopped, the test's own live id
  // marks one still running.
  const std::string dead = std::to_string(dead_pid());
  const std::string alive = std::to_string(::getpid());
  for (const std::string name :
       std::vector<std::string>{"quillary-setup-" + dead + "-aB3xYz", "quillary-setup-oldOne",
                                "quillary-setup-" + alive + "-live01", "quillary-setup-" + dead + "-extra1"})
    spit(cache / name / "quillary-installer", "a package");
  // A file that is not the package: in this folder only the package is removed and the folder
  // stays.
  spit(cache / ("quillary-setup-" + dead + "-extra1") / "notes", "someone's");
  // A name without the id pattern that must be kept, like the web view's folder.
  spit(cache / "quillary-setup-webview" / "quillary-installer", "the web view's data");
  spit(home.root / "elsewhere" / "quillary-installer", "not the cache's");
  // A symlink named like a stale folder: the target's package must survive, so the cleanup must
  // not follow the link.
  fs::create_directory_symlink(home.root / "elsewhere", cache / ("quillary-setup-" + dead + "-linked"));

  ASSERT_TRUE(install_with_stub({(home.root / "q").string(), true, false}).outcome.ok);
  // The names hold process ids, so their sorted order varies from run to run.
  EXPECT_THAT(leftovers(),
              UnorderedElementsAre("quillary-setup-" + alive + "-live01", "quillary-setup-" + dead + "-extra1",
                                   "quillary-setup-" + dead + "-linked", "quillary-setup-webview"));
  // Here only the package file goes; "notes" keeps the folder.
  EXPECT_FALSE(fs::exists(cache / ("quillary-setup-" + dead + "-extra1") / "quillary-installer"));
  EXPECT_TRUE(fs::exists(cache / ("quillary-setup-" + dead + "-extra1") / "notes"));
  EXPECT_TRUE(fs::exists(cache / ("quillary-setup-" + alive + "-live01") / "quillary-installer"));
  EXPECT_TRUE(fs::exists(home.root / "elsewhere" / "quillary-installer"));
  EXPECT_TRUE(fs::exists(cache / "quillary-setup-webview" / "quillary-installer"));
}

TEST_F(Install, FailedInstallsNameTheCodeAndLeaveNothingBehind) {
  struct Case {
    const char* exit;
    bool make_exe;
    int code;
  };
  // Exit 2 with the program made, and exits 0 or 255 with no program: success needs both exit code
  // 0 and the program present, so exit 0 alone still fails and reports code 0.
  for (const Case c : {Case{"2", true, 2}, Case{"0", false, 0}, Case{"255", false, 255}}) {
    EnvScope scope;
    scope.set("STUB_EXIT", c.exit);
    if (c.make_exe)
      scope.set("STUB_MAKE_EXE", "1");
    else
      ::unsetenv("STUB_MAKE_EXE");
    const Recorded r = install_with_stub({(home.root / ("f" + std::string(c.exit))).string(), true, true});
    EXPECT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.text, "Setup could not finish (code " + std::to_string(c.code) +
                                  "). Close Quillary if it is open, then try again.");
    // Steps stop after 2, and neither the temporary package nor an autostart entry remains.
    EXPECT_THAT(r.steps, ElementsAre(1, 2));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(fs::exists(home.home / ".config" / "autostart" / "quillary.desktop"));
  }
}

TEST_F(Install, APackageThatCannotBeWrittenOrStartedIsReported) {
  // No cache folder can be made: the package is never written.
  spit(home.home / ".cache", "a file where the cache folder should be");
  Recorded r = install_with_stub({(home.root / "q").string(), true, true});
  EXPECT_FALSE(r.outcome.ok);
  // rfind with position 0 matches only at the start, so this checks the message's prefix.
  EXPECT_EQ(r.outcome.text.rfind("Could not unpack the installer: ", 0), 0u) << r.outcome.text;
  EXPECT_THAT(r.steps, ElementsAre(1));
  fs::remove(home.home / ".cache");

  // Bytes that are no program: the start fails and the file goes.
  static const unsigned char junk[] = {'n', 'o', 'p', 'e'};
  std::vector<int> steps;
  // The package bytes are passed in directly; the system refuses to run them, reported with errno
  // text and number, after stage 2, and the written file is removed.
  const InstallOutcome o =
      run_install({(home.root / "q").string(), true, true}, junk, [&](int s) { steps.push_back(s); });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.text, "Could not start the installer: Exec format error (os error 8)");
  EXPECT_THAT(steps, ElementsAre(1, 2));
  EXPECT_TRUE(leftovers().empty());
}

class Commands : public ::testing::Test {
 protected:
  TestHome home;
  // No package and no folder chooser; the step callback does nothing. installed_size_text is
  // parsed into info's "size".
  SetupContext ctx{.version = "0.9.3",
                   .installed_size_text = "16925696",
                   .package = {},
                   .emit_step = [](int) {},
                   .choose_folder = {}};
  nlohmann::json info_json() {
    const CommandReply r = info(ctx);
    EXPECT_TRUE(r.ok());
    return r.json_value();
  }
  // Raw JSON text, so the first test can check key order and formatting exactly.
  std::string info_text() { return std::get<JsonText>(info(ctx).value).text; }
};

TEST_F(Commands, InfoWithoutAnInstall) {
  // With no record, dir defaults under HOME/.local/share, desktop defaults to true and startup to
  // false.
  EXPECT_EQ(info_text(), "{\"version\":\"0.9.3\",\"dir\":\"" + (home.home / ".local/share/Quillary").string() +
                             "\",\"installed\":null,\"legacy\":false,\"size\":16925696,\"desktop\":true,"
                             "\"startup\":false}");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(info_json()["dir"], (home.home / ".local/share/Quillary").string());
  ::setenv("XDG_DATA_HOME", (home.root / "data").c_str(), 1);
  // An absolute XDG_DATA_HOME replaces HOME/.local/share.
  EXPECT_EQ(info_json()["dir"], (home.root / "data/Quillary").string());
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // Without HOME or XDG_DATA_HOME the dir is the bare relative "Quillary", which the
  // refused-folders test shows install refuses.
  EXPECT_EQ(info_json()["dir"], "Quillary");  // the install then refuses it
  ctx.installed_size_text = "oops";
  // A size that is not a number becomes 0.
  EXPECT_EQ(info_json()["size"], 0);
}

TEST_F(Commands, InfoReadsTheRecordsAndTheEntries) {
  const fs::path records = home.home / ".config/tessaly-studio/installs";
  // Outer blanks and quotes are removed from the recorded location; a blank inside the quotes
  // survives, as checked below.
  spit(records / "Quillary.json", R"({"InstallLocation": "  \"/opt/Apps/Quillary\"  ", "DisplayVersion": "0.9.1"})");
  auto j = info_json();
  EXPECT_EQ(j["dir"], "/opt/Apps/Quillary");
  EXPECT_EQ(j["installed"], "0.9.1");
  // With an install recorded, desktop reports whether its entry exists; only an entry starting
  // this install's program counts.
  EXPECT_EQ(j["desktop"], false);  // installed, and no entry on the desktop
  // Only the install's own entry counts: not a user's file by that name, nor an
  // entry that starts another program.
  const std::pair<std::string, bool> desktop_cases[] = {
      {desktop_entry("/opt/Apps/Quillary/Quillary", "/opt/Apps/Quillary", ""), true},
      {"x", false},
      {desktop_entry("/elsewhere/Quillary", "/elsewhere", ""), false},
  };
  for (const auto& [text, want] : desktop_cases) {
    spit(home.home / "Desktop/quillary.desktop", text);
    EXPECT_EQ(info_json()["desktop"], want) << text;
  }

  spit(records / "Quillary.json", R"({"InstallLocation": "\" /opt/q\"", "DisplayVersion": 3})");
  j = info_json();
  EXPECT_EQ(j["dir"], " /opt/q");
  // A non-text DisplayVersion gives "", while an unusable record gives null below.
  EXPECT_EQ(j["installed"], "");  // a version that is not text counts as absent
  spit(records / "Quillary.json", R"({"InstallLocation": ""})");
  EXPECT_EQ(info_json()["dir"], "");  // an empty location stays empty
  // A location that is not text, no location, JSON that is not an object, or text that is not JSON
  // all mean no install.
  for (const char* no_install : {R"({"InstallLocation": 7})", R"({"DisplayVersion": "1"})", "[1]", "not json"}) {
    spit(records / "Quillary.json", no_install);
    EXPECT_TRUE(info_json()["installed"].is_null()) << no_install;
  }

  EXPECT_EQ(info_json()["legacy"], false);
  // legacy needs an earlier-product record with an InstallLocation; a version alone does not
  // count.
  spit(records / "Fernhollow.json", R"({"DisplayVersion": "1.0"})");
  EXPECT_EQ(info_json()["legacy"], false);
  spit(records / "Fernhollow.json", R"({"InstallLocation": "/old"})");
  EXPECT_EQ(info_json()["legacy"], true);

  spit(home.home / ".config/autostart/quillary.desktop", "");
  // Unlike desktop, startup only checks that the autostart file exists.
  EXPECT_EQ(info_json()["startup"], true);  // any content, the empty text included
}

TEST_F(Commands, FreeSpaceWalksUpToAnExistingFolder) {
  const auto free_of = [&](const std::string& dir) {
    return free_space(CommandRequest{.name = "free_space", .args = {{"dir", dir}}}).json_value();
  };
  // The folder does not exist yet, so free_space reports the space of its nearest existing
  // ancestor.
  EXPECT_GT(free_of((home.root / "not/yet/made").string()).get<unsigned long long>(), 0u);
  EXPECT_TRUE(free_of("").is_null());
  // Empty and relative paths have no ancestor to walk to and give null.
  EXPECT_TRUE(free_of("no/such/relative").is_null());
  try {
    // A missing dir key throws InvalidArgs rather than returning a reply.
    free_space(CommandRequest{.name = "free_space", .args = nlohmann::json::object()});
    ADD_FAILURE() << "a missing dir is refused";
  } catch (const InvalidArgs& e) {
    EXPECT_STREQ(e.what(), "invalid args `dir` for command `free_space`: command free_space missing required key dir");
  }
}

TEST_F(Commands, LaunchStartsTheProgramOrNamesTheSystemError) {
  const CommandReply missing =
      launch(CommandRequest{.name = "launch", .args = {{"exe", (home.root / "nope/Quillary").string()}}});
  // The start failure is reported as the system's error text with its errno number.
  EXPECT_EQ(missing.error, "No such file or directory (os error 2)");
  // A program that leaves a mark in its working folder: the install folder.
  const fs::path folder = home.root / "app";
  // The script touches a relative name, so the file lands in the install folder only if launch
  // runs it there.
  spit(folder / "Quillary", "#!/bin/sh\ntouch started-here\n");
  fs::permissions(folder / "Quillary", fs::perms::owner_all);
  const CommandReply ok = launch(CommandRequest{.name = "launch", .args = {{"exe", (folder / "Quillary").string()}}});
  ASSERT_TRUE(ok.ok()) << *ok.error;
  // The program runs without being waited for, so the test polls up to 100 times at 20 ms, two
  // seconds in all.
  for (int i = 0; i < 100 && !fs::exists(folder / "started-here"); ++i) ::usleep(20000);
  EXPECT_TRUE(fs::exists(folder / "started-here"));
}

TEST_F(Commands, PickDirStartsNearTheCurrentFolderAndEndsInQuillary) {
  fs::create_directories(home.root / "Apps");
  std::string started_at = "unset";
  std::optional<std::string> answer = (home.root / "Apps").string();
  ctx.choose_folder = [&](const std::string& start) {
    started_at = start;
    return answer;
  };
  const auto pick = [&](const std::string& current) {
    return pick_dir(ctx, CommandRequest{.name = "pick_dir", .args = {{"current", current}}}).json_value();
  };
  // The chooser starts at the nearest existing ancestor of the current folder, and the answer gets
  // "Quillary" appended.
  EXPECT_EQ(pick((home.root / "Apps/New/Deeper").string()), (home.root / "Apps/Quillary").string());
  EXPECT_EQ(started_at, (home.root / "Apps").string());
  // An empty current folder is passed on as empty.
  pick("");
  EXPECT_EQ(started_at, "");  // the system's own choice
  answer = std::nullopt;      // cancelled
  // A cancelled choice gives null.
  EXPECT_TRUE(pick("/").is_null());
}

TEST(Dispatcher, KnowsItsNamesExactly) {
  TaskPool pool(2);
  SetupContext ctx{
      .version = "0.9.3", .installed_size_text = "1", .package = {}, .emit_step = [](int) {}, .choose_folder = {}};
  const std::vector<Command> table = setup_commands(ctx);
  // Names must match exactly: case, prefixes, trailing blanks, other separators, plugin-style
  // names and the empty name all fail, and uninstall is no command of the setup.
  for (const char* name :
       {"uninstall", "INFO", "inf", "info ", "launc", "pick_dirs", "free-space", "plugin:app|version", ""}) {
    Invoke call{{.name = name}, "main", [](CommandReply) {}};
    EXPECT_FALSE(dispatch(table, call, pool)) << name;
  }
  // A missing argument is refused before the procedure starts: no step is sent.
  std::promise<CommandReply> reply;
  bool stepped = false;
  ctx.emit_step = [&](int) { stepped = true; };
  // install without startup: dispatch accepts the name, but argument checking fails and the error
  // comes back through the callback.
  Invoke call{{.name = "install", .args = {{"dir", "/tmp/x"}, {"desktop", true}}}, "main", [&](CommandReply r) {
                reply.set_value(std::move(r));
              }};
  ASSERT_TRUE(dispatch(table, call, pool));
  // The reply may arrive from the pool, so the future blocks until the callback has set it.
  EXPECT_EQ(reply.get_future().get().error,
            "invalid args `startup` for command `install`: command install missing required key startup");
  // Arguments are checked before the procedure runs, so no step was sent.
  EXPECT_FALSE(stepped);
}

}  // namespace
}  // namespace quill::setup
