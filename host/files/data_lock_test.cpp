/*
 * Tests lock_data_folder across real processes: flock locks belong to an open file description, so
 * a second holder has to be a forked child that opens the lock file itself. The tests check that a
 * held folder refuses another program and is freed when its lock object goes. They check that
 * stale ".tmp" files are removed after locking and that unusable lock files are refused with a
 * named reason. With an injected lock function, a file system without locks lets the start go on
 * with a warning. refusal_of_lock can run the attempt as another user and pass the text back
 * through a pipe.
 */
#include "files/data_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <variant>
#include <vector>

#include "files/failure.hpp"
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
  // The child inherits the parent's descriptor, but lock_data_folder opens the lock file anew, so
  // its flock conflicts and fails with EWOULDBLOCK; _exit reports the result without running the
  // test framework's exit handlers.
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

  // Move-assigning an empty lock closes the first descriptor, which releases the flock, so the
  // next attempt in this process succeeds.
  first = DataFolderLock{};  // the first program ends
  auto again = lock_data_folder();
  ASSERT_TRUE(std::holds_alternative<DataFolderLock>(again));
  EXPECT_TRUE(std::get<DataFolderLock>(again).held());
}

// Temporaries are removed at any depth, a link named ".tmp" is unlinked without touching its
// target, a directory named ".tmp" is kept, and files without the suffix stay.
TEST(DataFolderLock, RemovesStaleTemporariesOfTheJournalOnly) {
  ScratchDir dir;
  ScratchDir outside;
  EnvOverride data{"FH_DATA_DIR", dir.path()};
  spit(dir / "trades.csv", "id\r\n");
  spit(dir / "trades.csv.tmp", "half");
  spit(dir / "settings.json.tmp", "{");
  spit(dir / "screenshots/t1/s1.png.tmp", "half");
  spit(dir / "backups/2024-01-31/trades.csv.tmp", "half");
  spit(outside / "x.png", "outside");
  fs::create_symlink(outside / "x.png", dir / "screenshots/x.tmp");
  fs::create_directories(dir / "notes.tmp");
  auto lock = lock_data_folder();
  ASSERT_TRUE(std::holds_alternative<DataFolderLock>(lock));
  EXPECT_EQ(slurp(dir / "trades.csv"), "id\r\n");
  for (const char* gone : {"trades.csv.tmp", "settings.json.tmp", "screenshots/t1/s1.png.tmp",
                           "backups/2024-01-31/trades.csv.tmp", "screenshots/x.tmp"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / gone))) << gone;
  EXPECT_EQ(slurp(outside / "x.png"), "outside");  // the link went, not what it points to
  // Only non-directory entries are treated as temporaries.
  EXPECT_TRUE(fs::is_directory(dir / "notes.tmp"));
}

// Each case plants something in the lock file's place; `why` is the reason expected inside
// lock_file_refusal_text.
struct LockFileCase {
  std::string label;
  void (*plant)(const std::string& lock_path, const std::string& outside);
  std::string why;
  bool without_rights = false;  // taken by a user other than the file's owner
};

// The refusal text a program gets; with `without_rights` it runs as "nobody" when the
// tests run as root (root may write any file). Empty when the lock was taken.
std::string refusal_of_lock(const std::string& folder, bool without_rights) {
  // Non-root runs, and cases that need no other user, try the lock in this process; a taken lock
  // maps to the empty string.
  if (!without_rights || ::geteuid() != 0) {
    auto taken = lock_data_folder();
    return std::holds_alternative<std::string>(taken) ? std::get<std::string>(taken) : "";
  }
  // Others may read and search the folder but not write to it, so the planted read-only lock file
  // can neither be opened for writing nor replaced.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // The child's memory is separate, so its refusal text travels back through this pipe.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The group goes first: once the user id is dropped from root, the process may no longer
    // change its group; either failure exits 1.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    auto taken = lock_data_folder();
    const std::string text = std::holds_alternative<std::string>(taken) ? std::get<std::string>(taken) : "";
    // A short write counts as failure, so the parent never compares a truncated text.
    const ssize_t written = ::write(pipe_fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  // The parent closed its own write end, so read returns 0 once the child has exited and its end
  // is closed.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A failed child yields a fixed text that equals no expected refusal, so the comparison fails
  // visibly.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the other user's program failed";
}

// A lock file that cannot be locked refuses the start as a held one does: the file named,
// nothing followed, nothing removed.
TEST(DataFolderLock, ALockFileThatCannotServeRefusesTheStart) {
  // Both links fail the O_NOFOLLOW open with ELOOP; the folder fails with EISDIR; the pipe opens
  // without blocking but fails the regular-file check; the read-only file fails with EACCES for a
  // user other than its owner.
  const std::vector<LockFileCase> cases = {
      {"a link to a file elsewhere",
       [](const std::string& lock, const std::string& outside) { fs::create_symlink(outside + "/secret", lock); },
       "a symbolic link, which Quillary does not follow"},
      {"a link to nowhere",
       [](const std::string& lock, const std::string& outside) { fs::create_symlink(outside + "/none", lock); },
       "a symbolic link, which Quillary does not follow"},
      {"a folder", [](const std::string& lock, const std::string&) { fs::create_directory(lock); },
       "a folder, not a file"},
      {"a pipe", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       "not a plain file"},
      {"a file that is not writable",
       [](const std::string& lock, const std::string&) {
         // The empty file exists before its rights are narrowed, so only opening it for writing
         // can fail.
         spit(lock, "");
         fs::permissions(lock, fs::perms::owner_read);
       },
       system_error_text(EACCES), true},
  };
  for (const LockFileCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    ScratchDir outside;
    EnvOverride data{"FH_DATA_DIR", dir.path()};
    spit(outside / "secret", "outside");
    spit(dir / "trades.csv.tmp", "kept");
    // Built from the same constant lock_data_folder uses, so the expected text names the exact
    // path.
    const std::string lock_path = dir / kLockFileName;
    c.plant(lock_path, outside.path());
    const std::string refusal = refusal_of_lock(dir.path(), c.without_rights);
    EXPECT_EQ(refusal, lock_file_refusal_text(dir.path(), lock_path, c.why));
    EXPECT_NE(refusal.find(lock_path + ": "), std::string::npos);
    EXPECT_EQ(slurp(outside / "secret"), "outside");
    // The open uses O_CREAT, so this shows the dangling link's target was not created through it.
    EXPECT_FALSE(fs::exists(outside / "none"));
    // Refusal happens before stale temporaries are removed, so this one survives.
    EXPECT_EQ(slurp(dir / "trades.csv.tmp"), "kept");
  }
}

// TakeLock is a plain function pointer and can capture nothing, so the errno to fake is passed
// through this global.
int g_lock_error = 0;
int no_locks(int, int) {
  // lock_data_folder reads errno after a nonzero return, so it is set before returning -1.
  errno = g_lock_error;
  return -1;
}

TEST(DataFolderLock, AFileSystemWithoutLocksIsSaidOnceAndTheStartGoesOn) {
  // Neither code is EINTR or EWOULDBLOCK, so each one takes the path that goes on without a lock.
  for (const int code : {ENOLCK, EOPNOTSUPP}) {
    SCOPED_TRACE(code);
    ScratchDir dir;
    EnvOverride data{"FH_DATA_DIR", dir.path()};
    spit(dir / "trades.csv.tmp", "perhaps another program's");
    g_lock_error = code;
    auto taken = lock_data_folder(no_locks);
    ASSERT_TRUE(std::holds_alternative<DataFolderLock>(taken));
    const DataFolderLock& lock = std::get<DataFolderLock>(taken);
    // No descriptor is kept: unlocked builds a default lock that holds only the warning.
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.warning(), no_locks_text(dir.path(), code));
    EXPECT_NE(lock.warning().find("cannot keep a second Quillary out of the journal folder " + dir.path()),
              std::string::npos);
    // Without a lock another program may be writing this temporary, so it is left in place.
    EXPECT_EQ(slurp(dir / "trades.csv.tmp"), "perhaps another program's");
  }
  // A lock taken normally carries no warning.
  ScratchDir dir;
  EnvOverride data{"FH_DATA_DIR", dir.path()};
  auto taken = lock_data_folder();
  // Only the unlocked path sets a warning; a held lock leaves it empty.
  EXPECT_TRUE(std::get<DataFolderLock>(taken).warning().empty());
}

TEST(DataFolderLock, ARefusedProgramRemovesNothing) {
  ScratchDir dir;
  EnvOverride data{"FH_DATA_DIR", dir.path()};
  auto first = lock_data_folder();
  ASSERT_TRUE(std::get<DataFolderLock>(first).held());
  spit(dir / "trades.csv.tmp", "being written");
  const pid_t child = ::fork();
  // Exit 0 means the child got a refusal text instead of a lock.
  if (child == 0) ::_exit(std::holds_alternative<std::string>(lock_data_folder()) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The refused child returned before removing stale temporaries, so the parent's file is
  // untouched.
  EXPECT_EQ(slurp(dir / "trades.csv.tmp"), "being written");
}

}  // namespace
}  // namespace quill::files
