// The setup's pure rules: cleaning locations, checking folders, folder choice,
// sizes, Desktop Entry escaping and reading, user-dirs, leftover names and the
// installer's command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/entries.hpp"
#include "common/leftovers.hpp"
#include "common/places.hpp"
#include "common/text_rules.hpp"
#include "installer/installer.hpp"
#include "wizard/folder_choice.hpp"

namespace quill::setup {
namespace {

// The expectations fix the order of cleaning: white space is trimmed from both ends first, then
// every leading and trailing quote, so blanks between the quotes and the text survive. For
// example, `"" /opt/q ""` keeps " /opt/q ".
TEST(CleanLocation, TrimsWhiteSpaceThenQuotes) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/Apps/Quillary", "/home/u/Apps/Quillary"},
      {"  \"/home/u/Apps/Quillary\"  ", "/home/u/Apps/Quillary"},
      {"\"\" /opt/q \"\"", " /opt/q "},                      // blanks inside the quotes stay
      {"\xC2\xA0\xE2\x80\x83\"/a\"\xE3\x80\x80\t\n", "/a"},  // Unicode white space around
      {"\"\"\"", ""},
      {"", ""},
      {"/a\xFF", "/a\xFF"},  // bytes that do not decode stay
  };
  // Streaming the input into each expectation names the failing case in the test output.
  for (const auto& [in, want] : cases) EXPECT_EQ(clean_location(in), want) << in;
}

// Trailing slashes are trimmed before the checks. That is why "/" and "///" end up empty and are
// refused. Relative paths, blank text, quotes and control characters are also refused.
TEST(InstallFolder, AcceptsAbsoluteFoldersOnly) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"  /home/u/.local/share/Quillary//  ", "/home/u/.local/share/Quillary"},
      {"/home/u/My Apps/Quillary", "/home/u/My Apps/Quillary"},  // blanks are fine
      {"/", std::nullopt},                                       // the root, once its slash is gone
      {"///", std::nullopt},
      {"Quillary", std::nullopt},
      {"./Quillary", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"/home/u/\"q\"", std::nullopt},
      {"/home/u/a\nb", std::nullopt},  // no launcher entry could carry it
      {"/home/u/a\x7f", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(install_folder(in), want) << in;
}

// A leading plus and surrounding white space are allowed. Every other form gives 0, including a
// sign alone, a minus, an exponent, inner blanks, hex and overflow, so 0 cannot tell "zero" from
// "unreadable".
TEST(SizeText, ParsesAnUnsignedDecimal) {
  EXPECT_EQ(parse_size_text("16925696"), 16925696u);
  EXPECT_EQ(parse_size_text("  +42 \n"), 42u);
  // The largest 64-bit value, 2^64−1, is accepted; the next case, one more, is rejected as
  // overflow.
  EXPECT_EQ(parse_size_text("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "+", "++1", "-1", "1e6", "12 34", "18446744073709551616", "0x10"})
    EXPECT_EQ(parse_size_text(bad), 0u) << bad;
}

// The expected text assumes the C library's English message for error 2.
TEST(OsErrorText, MessageThenCode) { EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)"); }

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/Quillary/Quillary", R"("/opt/Quillary/Quillary")"},
      {"/home/u/My Apps/Quillary", R"("/home/u/My Apps/Quillary")"},
      // Inside the quotes " ` $ \ take a backslash; then the value's own escaping doubles every backslash.
      {"/a\"b", R"("/a\\"b")"},
      {"/a`b$c", R"("/a\\`b\\$c")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/100%/q", R"("/100%%/q")"},  // field codes are not expanded
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(exec_argument(in), want) << in;
  // entry_string alone applies only the value escaping: a backslash is doubled and a tab becomes
  // the two characters \t.
  EXPECT_EQ(entry_string("a\\b\tc"), "a\\\\b\\tc");
  const std::string entry = desktop_entry("/opt/My Apps/Quillary", "/opt/My Apps", "/opt/My Apps/quillary.png");
  // The Exec value is quoted because it is a command argument, while Path on the next check stays
  // unquoted even with a blank in it.
  EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/Quillary\"\n"), std::string::npos);
  EXPECT_NE(entry.find("\nPath=/opt/My Apps\n"), std::string::npos);
  // rfind at position 0 checks that the entry starts with the group header.
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
}

// Each test gets a folder named after the process id, so two runs of the test binary at once do
// not share it; TearDown removes the whole tree.
class FolderChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("setup-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Apps");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(FolderChoice, WalksUpToTheNearestExistingFolder) {
  const std::string apps = (root / "Apps").string();
  EXPECT_EQ(existing_folder_of(apps), apps);
  // Missing components are dropped one at a time, with or without a trailing slash, until the
  // existing Apps folder is reached.
  EXPECT_EQ(existing_folder_of(apps + "/New/Deeper"), apps);
  EXPECT_EQ(existing_folder_of(apps + "/New/Deeper/"), apps);
  std::ofstream((root / "Apps" / "file").string()) << "x";
  EXPECT_EQ(existing_folder_of(apps + "/file/x"), apps);  // a file is no folder
  // An empty path and a relative path with no existing component both give none. An absolute path
  // always stops at "/", as the last case shows.
  EXPECT_EQ(existing_folder_of(""), std::nullopt);
  EXPECT_EQ(existing_folder_of("no-such-relative/x"), std::nullopt);
  EXPECT_EQ(existing_folder_of("/no-such-top/x"), "/");
}

TEST(PickedFolder, EndsInQuillary) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/Apps", "/home/u/Apps/Quillary"},
      {"/home/u/Apps/QUILLARY", "/home/u/Apps/QUILLARY"},
      {"/home/u/Apps/quillary", "/home/u/Apps/quillary"},
      {"/home/u/Apps/Quillary2", "/home/u/Apps/Quillary2/Quillary"},
      {"/home/u/Apps/Quıllary", "/home/u/Apps/Quıllary/Quillary"},  // only A-Z fold
      {"/", "/Quillary"},
  };
  // "/" gives "/Quillary" rather than "//Quillary".
  for (const auto& [in, want] : cases) EXPECT_EQ(install_folder_for_pick(in), want) << in;
}

TEST(InstallerCommandLine, FolderIsLastAndTakesTheRestOfTheLine) {
  using installer::parse_command_line;
  auto cl = parse_command_line({"/S", "/D=/home/u/My Apps/Quillary"});
  EXPECT_TRUE(cl.silent);
  EXPECT_EQ(cl.folder, "/home/u/My Apps/Quillary");
  // Split over several arguments, the folder is joined back with blanks.
  cl = parse_command_line({"/S", "/D=/home/u/My", "Apps/Quillary"});
  EXPECT_EQ(cl.folder, "/home/u/My Apps/Quillary");
  // Once /D= is seen, every later argument belongs to the folder text, even one that looks like a
  // switch.
  cl = parse_command_line({"/S", "/D=/a", "/S", "b"});  // nothing after /D= is a switch
  EXPECT_EQ(cl.folder, "/a /S b");
  cl = parse_command_line({"/D=/x"});
  EXPECT_FALSE(cl.silent);
  EXPECT_EQ(cl.folder, "/x");
  cl = parse_command_line({"/S"});
  EXPECT_FALSE(cl.folder);
  // "_?=" collects the uninstall folder in the same way as /D=, including joining split pieces.
  cl = parse_command_line({"/S", "_?=/old/My", "Fernhollow"});
  EXPECT_EQ(cl.uninstall_dir, "/old/My Fernhollow");
}

TEST(InstallerCommandLine, SwitchesAndTheProgramsArguments) {
  using installer::parse_command_line;
  // /ARGS gathers the following arguments for the program, but /D= still ends the list and sets
  // the folder.
  auto cl = parse_command_line({"/P", "/NS", "/UPDATE", "/R", "/ARGS", "--flag", "/S", "two words", "/D=/opt/q"});
  EXPECT_FALSE(cl.silent);  // "/S" after /ARGS is the program's
  EXPECT_TRUE(cl.passive);
  EXPECT_TRUE(cl.no_shortcuts);
  EXPECT_TRUE(cl.update);
  EXPECT_TRUE(cl.restart);
  EXPECT_EQ(cl.program_args, (std::vector<std::string>{"--flag", "/S", "two words"}));
  EXPECT_EQ(cl.folder, "/opt/q");
  EXPECT_FALSE(cl.unknown);
  // Switches are matched whole and in upper case; the first stranger is named.
  for (const char* odd : {"/s", "/SILENT", "/d=/x", "-S", "/ARG"}) {
    cl = parse_command_line({"/S", odd, "/other"});
    // Only the first unknown argument is reported; "/other" after it is not.
    EXPECT_EQ(cl.unknown, odd) << odd;
  }
}

// $HOME counts only when followed by a slash or the closing quote, so $HOMEWORK is refused. A
// trailing slash and CRLF line ends are trimmed, and the last well-formed line for the key wins.
TEST(UserDirs, NamesTheFolderAsTheSourcingShellWould) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
      {"# comment\n  XDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\r\n", "/home/u/Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"/data/desk\"\nXDG_DESKTOP_DIR=\"$HOME/later\"\n", "/home/u/later"},  // the last wins
      {"XDG_DESKTOP_DIR=\"$HOME/my \\\"desk\\\"\"\n", "/home/u/my \"desk\""},                  // shell escapes
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DESKTOP_DIR=\"relative/desk\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOMEWORK/desk\"\n", std::nullopt},  // another variable
      {"XDG_DESKTOP_DIR=\"$HOME/open\n", std::nullopt},        // no closing quote
      {"XDG_DESKTOP_DIR=\"$HOME/a\" extra\n", std::nullopt},
      {"XDG_DESKTOP_DIRS=\"/x\"\nXDG_DOWNLOAD_DIR=\"/y\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"/good\"\nXDG_DESKTOP_DIR=\"bad\"\n", "/good"},  // an ill-formed line is skipped
  };
  for (const auto& [text, want] : cases)
    EXPECT_EQ(user_dir_from_user_dirs(text, "XDG_DESKTOP_DIR", "/home/u"), want) << text;
  // With an empty home, a value that needs $HOME gives none.
  EXPECT_EQ(user_dir_from_user_dirs("XDG_DESKTOP_DIR=\"$HOME/d\"\n", "XDG_DESKTOP_DIR", ""), std::nullopt);
}

TEST(EntryProgram, ReadsBackOnlyTheEntriesTheInstallerWrites) {
  // Each program path is written with desktop_entry and read back, with and without an icon. This
  // covers the characters that Exec escaping changes.
  for (const std::string exe : {"/opt/Quillary/Quillary", "/home/u/My Apps/Quillary", "/a\"b`c$d\\e", "/100%/q"}) {
    EXPECT_EQ(entry_program(desktop_entry(exe, "/opt", "/opt/i.png")), exe) << exe;
    EXPECT_EQ(entry_program(desktop_entry(exe, "/opt", "")), exe) << exe;
  }
  // Only Exec in the [Desktop Entry] group counts, and it must be the single quoted argument the
  // installer writes. Arguments, a % anywhere, a repeated Exec or a missing group give none.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"[Desktop Entry]\nName=Q\nExec = \"/opt/q/Quillary\"  \n[Desktop Action x]\nExec=/bin/other\n",
       "/opt/q/Quillary"},
      {"# made by hand\n\n[Desktop Entry]\nExec=\"/opt/q/Quillary\"\n", "/opt/q/Quillary"},
      {"[Desktop Entry]\nExec=/opt/q/Quillary\n", std::nullopt},          // not quoted as ours are
      {"[Desktop Entry]\nExec=\"/opt/q/Quillary\" --x\n", std::nullopt},  // arguments
      {"[Desktop Entry]\nExec=\"/opt/q/Quillary\" %U\n", std::nullopt},   // field codes
      {"[Desktop Entry]\nExec=\"/opt/%f/Quillary\"\n", std::nullopt},
      {"[Desktop Entry]\nExec=\"/a\"\nExec=\"/b\"\n", std::nullopt},
      {"[Other]\nExec=\"/opt/q/Quillary\"\n", std::nullopt},
      {"Exec=\"/opt/q/Quillary\"\n", std::nullopt},  // no group
      {"[Desktop Entry]\nName=Q\n", std::nullopt},
      {"#!/bin/sh\nrm -rf ~\n", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(entry_program(text), want) << text;
}

TEST(Leftovers, OnlyOurExactNamesCarryAPid) {
  // The pid must be plain decimal digits after the exact prefix. A leading zero, a sign, extra
  // characters or ten digits are refused.
  const std::pair<std::string, std::optional<int>> staging[] = {
      {".Quillary.new-4242", 4242},
      {".Quillary.new-", std::nullopt},
      {".Quillary.new-42x", std::nullopt},
      {".Quillary.new-042", std::nullopt},
      {".Quillary.new-1234567890", std::nullopt},
      {"Quillary.new-42", std::nullopt},
      {".Quillary.new--42", std::nullopt},
  };
  for (const auto& [name, want] : staging) EXPECT_EQ(pid_in_name(name, ".Quillary.new-"), want) << name;
  // A setup folder name is the prefix, an optional pid and a dash, then six letters or digits as
  // mkdtemp makes them. The form without a pid gives 0 rather than none.
  const std::pair<std::string, std::optional<int>> folders[] = {
      {"quillary-setup-4242-aB3xYz", 4242},        {"quillary-setup-aB3xYz", 0},  // the older form, without a pid
      {"quillary-setup-webview", std::nullopt},                                   // the web view's data
      {"quillary-setup-4242-aB3xY", std::nullopt}, {"quillary-setup-4242-aB3x.z", std::nullopt},
      {"quillary-setup-4242", std::nullopt},       {"quillary-setup--aB3xYz", std::nullopt},
      {"other-setup-4242-aB3xYz", std::nullopt},
  };
  for (const auto& [name, want] : folders) EXPECT_EQ(setup_folder_pid(name), want) << name;
}

}  // namespace
}  // namespace quill::setup
