#include "files/beneath.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/test_support.hpp"

namespace quill::files {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::spit;

// A journal folder beside an outside folder that planted links point into.
struct Planted {
  ScratchDir journal;
  ScratchDir outside;
  Fd folder{::open(journal.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};

  Planted() {
    spit(journal / "trades.csv", "inside");
    spit(journal / "plain", "a file");
    fs::create_directories(journal / "backups/2024-01-01");
    spit(outside / "secret.csv", "outside");
    spit(outside / "t1/a.png", "outside image");
    fs::create_symlink(outside / "secret.csv", journal / "trades.csv.tmp");
    fs::create_symlink(outside / "secret.csv", journal / "accounts.csv");
    fs::create_symlink(outside.path(), journal / "screenshots");
    fs::create_symlink(outside.path(), journal / "backups/2024-01-02");
    fs::create_symlink("trades.csv", journal / "copy.csv");  // stays inside, refused all the same
    fs::create_symlink(outside / "missing.csv", journal / "dangling.csv");
  }
};

struct OpenCase {
  std::string name;
  int flags;
  int error;                             // 0: opens
  std::optional<std::string> link = {};  // what first_link names
};

const std::vector<OpenCase> kOpenCases = {
    {"trades.csv", O_RDONLY, 0},
    {"", O_RDONLY | O_DIRECTORY, 0},
    {"backups/2024-01-01", O_RDONLY | O_DIRECTORY, 0},
    {"trades.csv.tmp", O_WRONLY, ELOOP, "trades.csv.tmp"},
    {"accounts.csv", O_RDONLY, ELOOP, "accounts.csv"},
    {"copy.csv", O_RDONLY, ELOOP, "copy.csv"},
    {"copy.csv", O_PATH, ELOOP, "copy.csv"},
    {"dangling.csv", O_WRONLY | O_CREAT, ELOOP, "dangling.csv"},
    {"screenshots/t1/a.png", O_RDONLY, ELOOP, "screenshots"},
    {"screenshots/t1/new.png", O_WRONLY | O_CREAT, ELOOP, "screenshots"},
    {"screenshots", O_RDONLY | O_DIRECTORY, ELOOP, "screenshots"},
    {"backups/2024-01-02/secret.csv", O_RDONLY, ELOOP, "backups/2024-01-02"},
    {"backups/2024-01-02", O_PATH | O_DIRECTORY, ELOOP, "backups/2024-01-02"},
    {"missing/a.csv", O_RDONLY, ENOENT},
    {"plain/a.csv", O_RDONLY, ENOTDIR},
};

class OpenBeneath : public ::testing::TestWithParam<Resolution> {};

TEST_P(OpenBeneath, RefusesEveryLinkOnThePathAndNamesIt) {
  Planted p;
  ASSERT_TRUE(p.folder);
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    const int r = open_beneath(p.folder.get(), c.name, c.flags, 0644, GetParam());
    if (r >= 0) ::close(r);
    EXPECT_EQ(r >= 0 ? 0 : -r, c.error);
    EXPECT_EQ(first_link(p.folder.get(), c.name), c.link);
  }
  EXPECT_EQ(slurp(p.outside / "secret.csv"), "outside");
  EXPECT_FALSE(fs::exists(p.outside / "missing.csv"));
  EXPECT_FALSE(fs::exists(p.outside / "t1/new.png"));
}

TEST_P(OpenBeneath, CreatesMissingFoldersButNeverThroughALink) {
  Planted p;
  const int made = open_folder_beneath(p.folder.get(), "screenshots-new/t1/deep", true, GetParam());
  ASSERT_GE(made, 0);
  ::close(made);
  EXPECT_TRUE(fs::is_directory(p.journal / "screenshots-new/t1/deep"));

  EXPECT_EQ(open_folder_beneath(p.folder.get(), "screenshots/t2", true, GetParam()), -ELOOP);
  EXPECT_EQ(open_folder_beneath(p.folder.get(), "backups/2024-01-02/x/y", true, GetParam()), -ELOOP);
  EXPECT_FALSE(fs::exists(p.outside / "t2"));
  EXPECT_FALSE(fs::exists(p.outside / "x"));

  EXPECT_EQ(open_folder_beneath(p.folder.get(), "plain/x", true, GetParam()), -ENOTDIR);
  EXPECT_EQ(open_folder_beneath(p.folder.get(), "absent/x", false, GetParam()), -ENOENT);
  EXPECT_FALSE(fs::exists(p.journal / "absent"));

  const int top = open_folder_beneath(p.folder.get(), "", false, GetParam());
  ASSERT_GE(top, 0);
  ::close(top);
}

INSTANTIATE_TEST_SUITE_P(BothWays, OpenBeneath, ::testing::Values(Resolution::kernel, Resolution::walk),
                         [](const auto& info) { return info.param == Resolution::kernel ? "openat2" : "walk"; });

TEST(OpenBeneathKernel, ThisSystemIsProbedOnce) {
  // Either answer is valid; asking twice gives the same one.
  EXPECT_EQ(best_resolution(), best_resolution());
}

TEST(RemoveTree, RemovesLinksInsideWithoutFollowingThem) {
  Planted p;
  spit(p.journal / "old/2024-01-01/trades.csv", "x");
  fs::create_symlink(p.outside.path(), p.journal / "old/2024-01-01/out");
  fs::create_symlink(p.outside / "secret.csv", p.journal / "old/file-link");
  EXPECT_EQ(remove_tree(p.folder.get(), "old"), 0);
  EXPECT_FALSE(fs::exists(p.journal / "old"));
  EXPECT_EQ(slurp(p.outside / "secret.csv"), "outside");
  EXPECT_EQ(slurp(p.outside / "t1/a.png"), "outside image");

  EXPECT_EQ(remove_tree(p.folder.get(), "screenshots"), 0);  // the link itself
  EXPECT_FALSE(fs::is_symlink(p.journal / "screenshots"));
  EXPECT_TRUE(fs::exists(p.outside / "t1/a.png"));
  EXPECT_EQ(remove_tree(p.folder.get(), "never"), ENOENT);
}

TEST(StaleTemporaries, RemovedInEverySubFolderAndNeverThroughALink) {
  Planted p;
  spit(p.journal / "screenshots-real/t1/s1.png.tmp", "half");
  spit(p.journal / "screenshots-real/t1/s1.png", "image");
  spit(p.journal / "backups/2024-01-01/trades.csv.tmp", "half");
  spit(p.outside / "y.tmp", "outside temporary");
  fs::create_symlink(p.outside / "secret.csv", p.journal / "screenshots-real/x.tmp");
  fs::create_directories(p.journal / "notes.tmp");
  spit(p.journal / "notes.tmp/inner.csv.tmp", "half");
  spit(p.journal / ".tmp", "not a temporary of ours");

  remove_stale_temporaries(p.folder.get());

  for (const char* gone : {"trades.csv.tmp", "screenshots-real/t1/s1.png.tmp", "backups/2024-01-01/trades.csv.tmp",
                           "screenshots-real/x.tmp", "notes.tmp/inner.csv.tmp"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(p.journal / gone))) << gone;
  for (const char* kept : {"screenshots-real/t1/s1.png", "notes.tmp", ".tmp", "trades.csv"})
    EXPECT_TRUE(fs::exists(p.journal / kept)) << kept;
  // The links' targets, and what lies behind a linked folder, are untouched.
  EXPECT_EQ(slurp(p.outside / "secret.csv"), "outside");
  EXPECT_EQ(slurp(p.outside / "y.tmp"), "outside temporary");
}

}  // namespace
}  // namespace quill::files
