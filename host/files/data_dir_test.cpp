/*
 * Tests how data_dir picks the journal folder and how documents_from_user_dirs reads a user-dirs
 * text. A non-empty FH_DATA_DIR is used as given and created. Without it, the folder goes under
 * the Documents folder that user-dirs.dirs names, read from XDG_CONFIG_HOME or else HOME/.config.
 * An existing directory of the preferred name wins over the default one. With neither HOME nor the
 * override set, data_dir throws a Failure.
 */
#include "files/data_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "files/failure.hpp"
#include "files/test_support.hpp"

namespace quill::files {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvOverride;
using testing_support::ScratchDir;
using testing_support::spit;

// A fake home with no user-dirs file unless a test writes one.
struct FakeHome {
  // Members are built in order, so the scratch home exists before HOME points at it; clearing the
  // other two variables makes data_dir fall through to the HOME-based lookup.
  ScratchDir home;
  EnvOverride h{"HOME", home.path()};
  EnvOverride config{"XDG_CONFIG_HOME", std::nullopt};
  EnvOverride data{"FH_DATA_DIR", std::nullopt};
};

// The nested "deep/er" shows that missing parents are created as well, and that the path is
// returned without any subfolder added.
TEST(DataDir, UsesFhDataDirUnchangedAndCreatesIt) {
  ScratchDir dir;
  EnvOverride data("FH_DATA_DIR", dir / "deep/er");
  EXPECT_EQ(data_dir(), dir / "deep/er");
  EXPECT_TRUE(fs::is_directory(dir / "deep/er"));
}

// An empty override is skipped like an absent one, so the default Documents subfolder under the
// fake home is chosen.
TEST(DataDir, EmptyFhDataDirCountsAsUnset) {
  FakeHome f;
  EnvOverride empty("FH_DATA_DIR", "");
  EXPECT_EQ(data_dir(), f.home / "Documents/Quillary");
}

// With both directories present, the other name is returned, so its mere existence decides the
// choice.
TEST(DataDir, PrefersAnExistingFernhollowFolder) {
  FakeHome f;
  fs::create_directories(f.home / "Documents/Quillary");
  fs::create_directories(f.home / "Documents/Fernhollow");
  EXPECT_EQ(data_dir(), f.home / "Documents/Fernhollow");
}

// Only a directory counts: a regular file of that name leaves the default folder in place.
TEST(DataDir, AFileNamedFernhollowDoesNotCount) {
  FakeHome f;
  spit(f.home / "Documents/Fernhollow", "not a folder");
  EXPECT_EQ(data_dir(), f.home / "Documents/Quillary");
}

// The first lookup reads HOME/.config because XDG_CONFIG_HOME is cleared, expands $HOME and skips
// the comment and desktop lines.
TEST(DataDir, FollowsTheUserDirsDocumentsFolder) {
  FakeHome f;
  spit(f.home / ".config/user-dirs.dirs",
       "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(data_dir(), f.home / "Dokumente/Quillary");
  // This later override replaces the cleared value, so the file under "elsewhere" is read and its
  // absolute path is used as is.
  EnvOverride config("XDG_CONFIG_HOME", f.home / "elsewhere");
  spit(f.home / "elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (f.home / "Papers") + "\"\n");
  EXPECT_EQ(data_dir(), f.home / "Papers/Quillary");
}

TEST(DataDir, UnknownPathWithoutHomeOrOverride) {
  EnvOverride data("FH_DATA_DIR", std::nullopt);
  EnvOverride home("HOME", std::nullopt);
  EnvOverride config("XDG_CONFIG_HOME", std::nullopt);
  try {
    data_dir();
    // Reached only when data_dir returns instead of throwing.
    FAIL();
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "unknown path");
  }
}

TEST(DataDir, AFileInTheWayGivesTheBareSystemError) {
  ScratchDir dir;
  spit(dir / "file", "x");
  EnvOverride data("FH_DATA_DIR", dir / "file");
  try {
    data_dir();
    FAIL();
  } catch (const Failure& e) {
    // The text must have the system error form "<message> (os error <code>)" and nothing else
    // around it.
    EXPECT_THAT(std::string(e.what()), ::testing::MatchesRegex(".+ \\(os error [0-9]+\\)"));
  }
  // A path that runs through a regular file must also fail rather than be created.
  EnvOverride below("FH_DATA_DIR", dir / "file/sub");
  EXPECT_THROW(data_dir(), Failure);
}

struct UserDirsCase {
  std::string text;
  std::optional<std::string> documents;
};

class UserDirs : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirs, ReadsTheDocumentsLine) {
  EXPECT_EQ(documents_from_user_dirs(GetParam().text, "/home/u"), GetParam().documents);
}

// Traced cases: $HOME is replaced by "/home/u"; absolute paths are kept; escaped quotes are
// unescaped; the last of two lines wins; relative, unterminated and commented-out values, and
// empty text, all give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserDirs,
    ::testing::Values(UserDirsCase{"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", "/home/u/Documents"},
                      UserDirsCase{"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
                      UserDirsCase{"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", "/home/u/My \"Docs\""},
                      UserDirsCase{"XDG_DOCUMENTS_DIR=\"a\"\nXDG_DOCUMENTS_DIR=\"/b\"", "/b"},
                      UserDirsCase{"XDG_DOCUMENTS_DIR=\"relative\"", std::nullopt},
                      UserDirsCase{"XDG_DOCUMENTS_DIR=\"/unterminated", std::nullopt},
                      UserDirsCase{"# XDG_DOCUMENTS_DIR=\"/c\"", std::nullopt}, UserDirsCase{"", std::nullopt}));

}  // namespace
}  // namespace quill::files
