/*
 * Table-driven tests of the order in which the download folder is resolved, of name flattening
 * against path escapes, and of numbering taken names before their extension.
 */
#include "shell/downloads.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quill {
namespace {

TEST(DownloadDir, TheEnvironmentThenUserDirsThenDownloadsInHome) {
  struct Case {
    std::string env, user_dirs, home;
    std::optional<std::string> dir;
  };
  // Each row gives env, user-dirs text, home and the expected folder. The rows cover absolute and
  // relative env values, comments and indentation, repeated keys, escaped quotes and lines that
  // name no usable folder.
  const std::vector<Case> cases{
      {"/srv/in", "XDG_DOWNLOAD_DIR=\"$HOME/Fichiers\"", "/home/u", "/srv/in"},
      {"relative/in", "XDG_DOWNLOAD_DIR=\"$HOME/Fichiers\"", "/home/u", "/home/u/Fichiers"},
      {"", "# c\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "/home/u",
       "/home/u/Téléchargements"},
      {"", "XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"", "/home/u", "/b"},  // the last line wins
      {"", "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"", "/home/u", "/home/u/My \"Files\""},
      {"", "XDG_DOWNLOAD_DIR=\"dl\"\nXDG_DOWNLOAD_DIR=\"/x", "/home/u", "/home/u/Downloads"},  // unusable lines
      {"", "", "/home/u", "/home/u/Downloads"},
      {"", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(download_dir_from(c.env, c.user_dirs, c.home), c.dir) << c.env << " | " << c.user_dirs;
}

TEST(DownloadNames, ThePageNameStaysInsideTheFolder) {
  for (const auto& [suggested, plain] : std::vector<std::pair<std::string, std::string>>{
           {"quillary-trades.csv", "quillary-trades.csv"},
           {"../../.bashrc", ".bashrc"},
           {"/etc/passwd", "passwd"},
           {"a/..", "download"},
           {"", "download"},
           {"line\nbreak.csv", "line_break.csv"},
       })
    EXPECT_EQ(plain_download_name(suggested), plain) << suggested;
}

TEST(DownloadNames, ATakenNameIsNumberedBeforeItsExtension) {
  std::set<std::string> files;
  const auto taken = [&](const std::string& n) { return files.count(n) > 0; };
  EXPECT_EQ(free_download_name("b.json", taken), "b.json");
  // With the bare name and "(1)" both taken, the search moves on to "(2)".
  files = {"b.json", "b (1).json"};
  EXPECT_EQ(free_download_name("b.json", taken), "b (2).json");
  files = {"notes"};
  EXPECT_EQ(free_download_name("notes", taken), "notes (1)");
  files = {".hidden"};
  EXPECT_EQ(free_download_name(".hidden", taken), ".hidden (1)");
  files = {"x.tar.gz"};
  EXPECT_EQ(free_download_name("x.tar.gz", taken), "x.tar (1).gz");
}

}  // namespace
}  // namespace quill
