#include "files/data_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <variant>

#include "files/test_support.hpp"

namespace quill::files {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvOverride;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::spit;

TEST(DataFolderLock, SecondHolderIsRefusedWithTheFolderNamedAndFreedWhenTheFirstEnds) {
  ScratchDir dir;
  EnvOverride data{"FH_DATA_DIR", dir.path()};
  auto first = lock_data_folder();
  ASSERT_TRUE(std::holds_alternative<DataFolderLock>(first));
  ASSERT_TRUE(std::get<DataFolderLock>(first).held());

  // flock is per open file: another process (a second program) is refused.
  const pid_t child = ::fork();
  if (child == 0) {
    auto second = lock_data_folder();
    const bool refused =
        std::holds_alternative<std::string>(second) && std::get<std::string>(second) == folder_in_use_text(dir.path());
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second program was not refused";
  EXPECT_NE(folder_in_use_text(dir.path()).find(dir.path()), std::string::npos);

  first = DataFolderLock{};  // the first program ends
  auto again = lock_data_folder();
  ASSERT_TRUE(std::holds_alternative<DataFolderLock>(again));
  EXPECT_TRUE(std::get<DataFolderLock>(again).held());
}

TEST(DataFolderLock, RemovesStaleTemporariesOfTheJournalOnly) {
  ScratchDir dir;
  EnvOverride data{"FH_DATA_DIR", dir.path()};
  spit(dir / "trades.csv", "id\r\n");
  spit(dir / "trades.csv.tmp", "half");
  spit(dir / "settings.json.tmp", "{");
  fs::create_directories(dir / "notes.tmp");
  auto lock = lock_data_folder();
  ASSERT_TRUE(std::holds_alternative<DataFolderLock>(lock));
  EXPECT_EQ(slurp(dir / "trades.csv"), "id\r\n");
  EXPECT_FALSE(fs::exists(dir / "trades.csv.tmp"));
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
  EXPECT_TRUE(fs::is_directory(dir / "notes.tmp"));
}

TEST(DataFolderLock, ARefusedProgramRemovesNothing) {
  ScratchDir dir;
  EnvOverride data{"FH_DATA_DIR", dir.path()};
  auto first = lock_data_folder();
  ASSERT_TRUE(std::get<DataFolderLock>(first).held());
  spit(dir / "trades.csv.tmp", "being written");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(std::holds_alternative<std::string>(lock_data_folder()) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(slurp(dir / "trades.csv.tmp"), "being written");
}

}  // namespace
}  // namespace quill::files
