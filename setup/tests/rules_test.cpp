// The setup's pure rules: cleaning locations, checking folders, folder choice,
// sizes, Desktop Entry escaping and the installer's command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text_rules.hpp"
#include "installer/installer.hpp"
#include "wizard/folder_choice.hpp"

namespace quill::setup {
namespace {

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
  for (const auto& [in, want] : cases) EXPECT_EQ(clean_location(in), want) << in;
}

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

TEST(SizeText, ParsesAnUnsignedDecimal) {
  EXPECT_EQ(parse_size_text("16925696"), 16925696u);
  EXPECT_EQ(parse_size_text("  +42 \n"), 42u);
  EXPECT_EQ(parse_size_text("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "+", "++1", "-1", "1e6", "12 34", "18446744073709551616", "0x10"})
    EXPECT_EQ(parse_size_text(bad), 0u) << bad;
}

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
  EXPECT_EQ(entry_string("a\\b\tc"), "a\\\\b\\tc");
  const std::string entry = desktop_entry("/opt/My Apps/Quillary", "/opt/My Apps", "/opt/My Apps/quillary.png");
  EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/Quillary\"\n"), std::string::npos);
  EXPECT_NE(entry.find("\nPath=/opt/My Apps\n"), std::string::npos);
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
}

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
  EXPECT_EQ(existing_folder_of(apps + "/New/Deeper"), apps);
  EXPECT_EQ(existing_folder_of(apps + "/New/Deeper/"), apps);
  std::ofstream((root / "Apps" / "file").string()) << "x";
  EXPECT_EQ(existing_folder_of(apps + "/file/x"), apps);  // a file is no folder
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
  for (const auto& [in, want] : cases) EXPECT_EQ(install_folder_for_pick(in), want) << in;
}

TEST(InstallerCommandLine, FolderIsLastAndTakesTheRestOfTheLine) {
  using installer::parse_command_line;
  auto cl = parse_command_line({"/S", "/D=/home/u/My Apps/Quillary"});
  EXPECT_TRUE(cl.silent);
  EXPECT_TRUE(cl.has_folder);
  EXPECT_EQ(cl.folder, "/home/u/My Apps/Quillary");
  // Split over several arguments, the folder is joined back with blanks.
  cl = parse_command_line({"/S", "/D=/home/u/My", "Apps/Quillary"});
  EXPECT_EQ(cl.folder, "/home/u/My Apps/Quillary");
  cl = parse_command_line({"/S", "/D=/a /S b"});  // nothing after /D= is a switch
  EXPECT_EQ(cl.folder, "/a /S b");
  cl = parse_command_line({"/D=/x"});
  EXPECT_FALSE(cl.silent);
  EXPECT_EQ(cl.folder, "/x");
  cl = parse_command_line({"/S"});
  EXPECT_FALSE(cl.has_folder);
  cl = parse_command_line({"/S", "_?=/old/Fernhollow"});
  EXPECT_EQ(cl.uninstall_dir, "/old/Fernhollow");
}

}  // namespace
}  // namespace quill::setup
