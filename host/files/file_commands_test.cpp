/*
 * Tests the file commands end to end by running each request through the host command table and
 * the guard, against a fresh scratch data folder named by FH_DATA_DIR. The fixture builds requests
 * the way the page does. Most commands take JSON args, while writes and patches send raw bytes
 * with x-name and x-patch headers. Replies are unpacked as raw bytes or as JSON. The cases cover
 * whole-file writes through a sibling .tmp file, stamped patches that refuse a file changed since
 * the page saw it, bounded reads, removal, listing, refusal of symbolic links below the folder,
 * and the exact error texts the page gets.
 */
#include "files/file_commands.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "app/dispatch.hpp"
#include "files/content_hash.hpp"
#include "files/failure.hpp"
#include "files/test_support.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;
using testing_support::EnvOverride;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::spit;

// Every test gets its own data folder through FH_DATA_DIR.
class FileCommands : public ::testing::Test {
 protected:
  // Declared ahead of `data` because members are built in declaration order, so dir.path() is
  // ready when the override reads it. The override is also torn down before the scratch folder.
  ScratchDir dir;
  EnvOverride data{"FH_DATA_DIR", dir.path()};

  // Runs the request as the dispatcher does: the host table's row of its name, under the guard.
  static CommandReply run_request(const CommandRequest& req) {
    // Looking the name up in host_commands means a command missing from the table fails here too.
    // An unknown name becomes a failed reply instead of a null dereference.
    const Command* command = find_command(host_commands(), req.name);
    if (!command) return CommandReply::fail("no command " + req.name);
    // Going through run_guarded, not the local_* function itself, lets the tests see the same
    // error texts the page would, including the argument errors checked in BadArgs.
    return run_guarded(command->body, req);
  }
  static CommandReply call(const std::string& name, nlohmann::json args) {
    CommandRequest req;
    req.name = name;
    req.args = std::move(args);
    return run_request(req);
  }
  // The name travels in the x-name header and the bytes in raw_body, not in args. This is the
  // shape local_write expects.
  static CommandReply write(const std::string& name, std::string bytes) {
    CommandRequest req;
    req.name = "local_write";
    req.raw_body = std::move(bytes);
    req.headers["x-name"] = name;
    return run_request(req);
  }
  // std::get throws if the reply holds the other alternative, so a reply of the wrong kind fails
  // the test loudly instead of comparing as a mismatch.
  static std::string raw_of(const CommandReply& r) { return std::get<RawBytes>(r.value).bytes; }
  static nlohmann::json json_of(const CommandReply& r) { return std::get<nlohmann::json>(r.value); }
};

TEST_F(FileCommands, WriteThenReadGivesTheExactBytesAndNoTemporary) {
  // The bytes mix CRLF line ends and a multi-byte sequence. A NUL and a 0xFF byte are then
  // appended with an explicit length, since a plain literal would stop at the NUL. Any text-mode
  // translation or C-string truncation would then show up in the compare.
  std::string bytes = "id,name\r\n1,\xC3\xA9\r\n";
  bytes += std::string("\0\xFF", 2);
  ASSERT_TRUE(write("trades.csv", bytes).ok());
  EXPECT_EQ(slurp(dir / "trades.csv"), bytes);
  EXPECT_FALSE(fs::exists(dir / "trades.csv.tmp"));
  const CommandReply read = call("local_read", {{"name", "trades.csv"}});
  // The streamed error text is only evaluated when the assertion fails, which is the only time
  // `error` is set.
  ASSERT_TRUE(read.ok()) << *read.error;
  EXPECT_EQ(raw_of(read), bytes);
}

// A patch keeps the first `head` and last `tail` bytes of the file the page last saw.
class FilePatch : public FileCommands {
 protected:
  // `how` is dumped as the whole x-patch header, so it carries head, tail, size and hash together.
  static CommandReply patch(const std::string& name, std::string body, const nlohmann::json& how) {
    CommandRequest req;
    req.name = "local_patch";
    req.raw_body = std::move(body);
    req.headers["x-name"] = name;
    req.headers["x-patch"] = how.dump();
    return run_request(req);
  }
  // Stamps the patch with the size and content_hash of the bytes the page believes are on disk.
  // `more` supplies head and tail.
  static nlohmann::json base(const std::string& bytes, nlohmann::json more) {
    more["size"] = bytes.size();
    more["hash"] = files::content_hash(bytes);
    return more;
  }
};

TEST_F(FilePatch, ReplacesTheMiddleAndRepliesWithTheNewStamp) {
  const std::string old = "id,note\r\n1,caf\xC3\xA9\r\n2,b\r\n3,c\r\n";
  spit(dir / "trades.csv", old);
  // Row 2 changed: keep the header and row 1 ahead of it, row 3 after it.
  const std::size_t head = old.find("2,b");
  const CommandReply r = patch("trades.csv", "2,bb", base(old, {{"head", head}, {"tail", 7}}));
  ASSERT_TRUE(r.ok()) << *r.error;
  const std::string expected = "id,note\r\n1,caf\xC3\xA9\r\n2,bb\r\n3,c\r\n";
  EXPECT_EQ(slurp(dir / "trades.csv"), expected);
  // The reply gives the new file's size and hash. The page can stamp its next patch from this
  // without reading the file back, as the append below does with base(expected).
  EXPECT_EQ(json_of(r), nlohmann::json({{"size", expected.size()}, {"hash", files::content_hash(expected)}}));
  EXPECT_FALSE(fs::exists(dir / "trades.csv.tmp"));

  // Appending: everything kept ahead, nothing after.
  ASSERT_TRUE(patch("trades.csv", "4,d\r\n", base(expected, {{"head", expected.size()}, {"tail", 0}})).ok());
  EXPECT_EQ(slurp(dir / "trades.csv"), expected + "4,d\r\n");
}

// A table of megabytes is copied a piece at a time: cuts on, before and after a piece's
// edge, and at either end, all give the file the page expects and its stamp.
TEST_F(FilePatch, PatchesAFileLargerThanOnePieceWhereverTheCutsFall) {
  std::string old;
  // The file grows past 2,600,000 bytes, which is more than two 1 MiB pieces (2 × 1,048,576 =
  // 2,097,152). A third, partial piece therefore exists.
  for (int row = 0; old.size() < 2'600'000; ++row) old += std::to_string(row) + ",caf\xC3\xA9 row\r\n";
  const std::uint64_t piece = 1 << 20;
  struct Case {
    std::uint64_t head;
    std::uint64_t tail;
    std::string middle;
  };
  // Traced cases: 0/size inserts at the start and size/0 appends. The third case replaces the 10
  // bytes just after the first piece's edge. The fourth replaces from one byte before that edge up
  // to 2×piece, crossing it. The fifth keeps one byte past the edge plus the last 3, with an empty
  // body. The sixth cuts inside the third piece. The last keeps only the final byte.
  const Case cases[] = {
      {0, old.size(), "new,first\r\n"},
      {old.size(), 0, "new,last\r\n"},
      {piece, old.size() - piece - 10, "x"},
      {piece - 1, old.size() - 2 * piece, "across"},
      {piece + 1, 3, ""},
      {2 * piece + 5, 300000, "mid"},
      {0, 1, "all but the last byte replaced"},
  };
  for (const Case& c : cases) {
    // Each case restores the original file, so one case's result never becomes the next case's
    // base.
    spit(dir / "trades.csv", old);
    const CommandReply r = patch("trades.csv", c.middle, base(old, {{"head", c.head}, {"tail", c.tail}}));
    ASSERT_TRUE(r.ok()) << c.head << "/" << c.tail << ": " << *r.error;
    // The expected file is the first head bytes, then the body, then the last tail bytes of the
    // old file.
    const std::string expected = old.substr(0, c.head) + c.middle + old.substr(old.size() - c.tail);
    EXPECT_EQ(slurp(dir / "trades.csv"), expected) << c.head << "/" << c.tail;
    EXPECT_EQ(json_of(r), nlohmann::json({{"size", expected.size()}, {"hash", files::content_hash(expected)}}));
  }
  // The same size with one byte changed far past the first piece is still not the file seen.
  std::string edited = old;
  // Offset 2×piece+100 falls in the third piece and the size stays the same. Only a check over the
  // whole content tells this file from the one stamped.
  edited[2 * piece + 100] = 'Z';
  spit(dir / "trades.csv", edited);
  // The stamp is of `old` while disk holds `edited`. The refusal must leave the edited file as it
  // is, with no temporary left behind.
  EXPECT_EQ(patch("trades.csv", "x", base(old, {{"head", 10}, {"tail", 10}})).error, "ESTALE");
  EXPECT_EQ(slurp(dir / "trades.csv"), edited);
  EXPECT_FALSE(fs::exists(dir / "trades.csv.tmp"));
}

TEST_F(FilePatch, WithNothingKeptItWritesTheWholeFileWithoutABase) {
  // An empty object means head and tail are both 0. Nothing is kept, so no size or hash is needed,
  // and the missing parent "sub" is created.
  const CommandReply r = patch("sub/accounts.csv", "id\r\n", nlohmann::json::object());
  ASSERT_TRUE(r.ok()) << *r.error;
  EXPECT_EQ(slurp(dir / "sub/accounts.csv"), "id\r\n");
  // 4 is the length of "id\r\n".
  EXPECT_EQ(json_of(r)["size"], 4);
}

TEST_F(FilePatch, RefusesAFileThatIsNotTheOneThePageSaw) {
  const std::string seen = "id\r\n1\r\n2\r\n";
  // seen is 10 bytes. head 4 keeps "id\r\n" and tail 3 keeps "2\r\n", so only "1\r\n" would be
  // replaced.
  const nlohmann::json how = base(seen, {{"head", 4}, {"tail", 3}});
  struct Case {
    const char* what;
    std::optional<std::string> on_disk;
  };
  const Case cases[] = {
      {"edited, same size", std::string("id\r\n1\r\n3\r\n")},
      {"grown", seen + "3\r\n"},
      {"removed", std::nullopt},
  };
  for (const Case& c : cases) {
    // fs::remove on an absent path returns false without throwing, so each case starts from a
    // known state.
    fs::remove(dir / "trades.csv");
    if (c.on_disk) spit(dir / "trades.csv", *c.on_disk);
    const CommandReply r = patch("trades.csv", "9", how);
    EXPECT_EQ(r.error, "ESTALE") << c.what;
    // A refusal leaves the disk as it was, and a removed file is not recreated.
    if (c.on_disk)
      EXPECT_EQ(slurp(dir / "trades.csv"), *c.on_disk) << c.what;
    else
      EXPECT_FALSE(fs::exists(dir / "trades.csv")) << c.what;
  }
}

TEST_F(FilePatch, RefusesAMalformedPatch) {
  const std::string seen = "id\r\n1\r\n";
  spit(dir / "trades.csv", seen);
  // Refused headers, in order: not JSON; JSON but not an object; a negative head; a head given as
  // a string; a head with no size or hash although bytes are kept; and head 5 plus tail 4, which
  // overlap inside the 7 bytes seen.
  for (const std::string& header :
       {std::string("not json"), std::string("[1]"), std::string(R"({"head":-1})"), std::string(R"({"head":"2"})"),
        std::string(R"({"head":2})"), base(seen, {{"head", 5}, {"tail", 4}}).dump()}) {
    CommandRequest req;
    req.name = "local_patch";
    req.raw_body = "x";
    req.headers["x-name"] = "trades.csv";
    req.headers["x-patch"] = header;
    EXPECT_EQ(run_request(req).error, "invalid x-patch header") << header;
  }
  CommandRequest no_patch;
  no_patch.name = "local_patch";
  no_patch.raw_body = "x";
  no_patch.headers["x-name"] = "trades.csv";
  // Unlike the empty object above, an absent header is refused. The header itself is required even
  // when nothing is kept.
  EXPECT_EQ(run_request(no_patch).error, "invalid x-patch header");
  // None of the refused patches touched the file.
  EXPECT_EQ(slurp(dir / "trades.csv"), seen);
}

TEST_F(FileCommands, ConcurrentWritesOfOneNameAllSucceedAndLeaveOneWholeFile) {
  // Each writer's bytes are its own letter repeated; a mix would show a shared temporary.
  constexpr int kWriters = 8;
  std::vector<std::thread> threads;
  std::vector<CommandReply> replies(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    // i is captured by value and the rest by reference. Each thread writes only its own slot of
    // `replies`, so the vector is never written from two threads at once.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round)
        replies[i] = write("trades.csv", std::string(200000, static_cast<char>('a' + i)));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kWriters; ++i) EXPECT_TRUE(replies[i].ok()) << i << ": " << *replies[i].error;
  const std::string text = slurp(dir / "trades.csv");
  ASSERT_EQ(text.size(), 200000u);
  // Every byte equals the first, so the file is one writer's whole content and not a splice of
  // several.
  EXPECT_EQ(text.find_first_not_of(text.front()), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "trades.csv.tmp"));
}

TEST_F(FileCommands, WriteReplacesWholeFilesAndCreatesParents) {
  // A shorter write after a longer one must leave only the new bytes. The target is replaced, not
  // overwritten in place.
  ASSERT_TRUE(write("settings.json", std::string(1000, 'x')).ok());
  ASSERT_TRUE(write("settings.json", "{}").ok());
  EXPECT_EQ(slurp(dir / "settings.json"), "{}");
  ASSERT_TRUE(write("screenshots/t1/s1.png", "png").ok());
  EXPECT_EQ(slurp(dir / "screenshots/t1/s1.png"), "png");
  // Backslashes in the name are taken as separators and create nested folders.
  ASSERT_TRUE(write("backups\\2024-01-31\\trades.csv", "b").ok());
  EXPECT_EQ(slurp(dir / "backups/2024-01-31/trades.csv"), "b");
  // A zero-byte body still creates an empty file.
  ASSERT_TRUE(write("empty.csv", "").ok());
  EXPECT_TRUE(fs::exists(dir / "empty.csv"));
  EXPECT_EQ(fs::file_size(dir / "empty.csv"), 0u);
}

TEST_F(FileCommands, FailedRenameKeepsTheOldContentAndLeavesNoTemporary) {
  // A folder where the file should go: the rename cannot replace it.
  fs::create_directories(dir / "trades.csv/inner");
  const CommandReply r = write("trades.csv", "new");
  ASSERT_FALSE(r.ok());
  // Failure text shape: the name, a colon, the OS message, then "(os error N)" with the error
  // number.
  EXPECT_THAT(*r.error, MatchesRegex("trades\\.csv: .+ \\(os error [0-9]+\\)"));
  // The folder in the way survives, and the temporary is cleaned up after the failed rename.
  EXPECT_TRUE(fs::is_directory(dir / "trades.csv/inner"));
  EXPECT_FALSE(fs::exists(dir / "trades.csv.tmp"));
}

TEST_F(FileCommands, FailedWriteStepKeepsTheOldFile) {
  ASSERT_TRUE(write("a.csv", "old").ok());
  fs::create_directories(dir / "a.csv.tmp/blocker");  // the temporary cannot be opened for writing
  const CommandReply r = write("a.csv", "new");
  // The failure comes before the target is replaced, so the old content must still be there.
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(*r.error, MatchesRegex("a\\.csv: .+ \\(os error [0-9]+\\)"));
  EXPECT_EQ(slurp(dir / "a.csv"), "old");
}

TEST_F(FileCommands, FailedWriteIntoReadOnlyFolderKeepsTheOldFile) {
  // Root bypasses permission bits, so the write would succeed and the case would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  ASSERT_TRUE(write("ro/a.csv", "old").ok());
  // With read and execute only, the folder can be searched but nothing can be created in it, so
  // the temporary cannot be made.
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const CommandReply r = write("ro/a.csv", "new");
  // Permissions are restored before any ASSERT can return early, so the scratch folder can still
  // be cleaned up.
  fs::permissions(dir / "ro", fs::perms::owner_all);
  ASSERT_FALSE(r.ok());
  // 13 is EACCES, the permission error the creation step hits.
  EXPECT_THAT(*r.error, MatchesRegex("ro/a\\.csv: .+ \\(os error 13\\)"));
  EXPECT_EQ(slurp(dir / "ro/a.csv"), "old");
}

TEST_F(FileCommands, WriteChecksHeaderBodyAndName) {
  CommandRequest no_header;
  no_header.name = "local_write";
  no_header.raw_body = "x";
  EXPECT_EQ(run_request(no_header).error, "missing x-name header");
  // A non-ASCII byte or a newline in the name gets the same text as no header at all, while a tab
  // is accepted.
  EXPECT_EQ(write("caf\xC3\xA9.csv", "x").error, "missing x-name header");
  EXPECT_EQ(write("line\nbreak", "x").error, "missing x-name header");
  EXPECT_TRUE(write("tab\tname", "x").ok());

  CommandRequest json_body;
  json_body.name = "local_write";
  json_body.headers["x-name"] = "a.csv";
  // Arguments sent as JSON instead of a raw body are refused for local_write.
  json_body.args = {{"bytes", "x"}};
  EXPECT_EQ(run_request(json_body).error, "expected raw bytes");

  // The data folder moves one level down, so "../x" would resolve to dir/x. The check that dir/x
  // does not exist proves nothing was written outside.
  EnvOverride nested("FH_DATA_DIR", dir / "data");
  EXPECT_EQ(write("../x", "x").error, "invalid path: ../x");
  EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(FileCommands, ReadFailures) {
  EXPECT_EQ(call("local_read", {{"name", "trades.csv"}}).error, "ENOENT");
  EXPECT_EQ(call("local_read", {{"name", "sub/a.csv"}}).error, "ENOENT");
  spit(dir / "plain", "x");
  // A plain file where a parent folder should be also reads as ENOENT, like a missing parent.
  EXPECT_EQ(call("local_read", {{"name", "plain/a.csv"}}).error, "ENOENT");
  fs::create_directories(dir / "folder");
  // A folder is not readable as a file; that is an OS error with the name in front, not ENOENT.
  EXPECT_THAT(*call("local_read", {{"name", "folder"}}).error, MatchesRegex("folder: .+ \\(os error [0-9]+\\)"));
  EXPECT_EQ(call("local_read", {{"name", "../x"}}).error, "invalid path: ../x");
}

struct BoundCase {
  std::string label;
  std::string content;
  nlohmann::json max_bytes;  // null: no bound sent
  // The expected error text, or nullopt when the read must return the whole content.
  std::optional<std::string> refusal;
};

class BoundedRead : public FileCommands, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(BoundedRead, GivesTheWholeFileWithinTheBoundAndNothingPastIt) {
  const BoundCase& c = GetParam();
  spit(dir / "pending-save.json", c.content);
  nlohmann::json args = {{"name", "pending-save.json"}};
  // A null max_bytes leaves the key out entirely. The explicit-null case is checked separately
  // below.
  if (!c.max_bytes.is_null()) args["max_bytes"] = c.max_bytes;
  const CommandReply r = call("local_read", args);
  if (c.refusal) {
    EXPECT_EQ(r.error, c.refusal);
  } else {
    ASSERT_TRUE(r.ok()) << *r.error;
    EXPECT_EQ(raw_of(r), c.content);
  }
}

// The bound is inclusive: "Equal" and an empty file under bound 0 pass. A refusal quotes both the
// bound and the file's actual size.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BoundedRead,
    ::testing::Values(BoundCase{"Unbounded", std::string(100000, 'x'), nullptr, std::nullopt},
                      BoundCase{"Under", "0123456789", 11, std::nullopt},
                      BoundCase{"Equal", "0123456789", 10, std::nullopt},
                      BoundCase{"Over", "0123456789", 9, "pending-save.json: larger than 9 bytes (10 bytes)"},
                      BoundCase{"EmptyWithinZero", "", 0, std::nullopt},
                      BoundCase{"OneByteOverZero", "x", 0, "pending-save.json: larger than 0 bytes (1 bytes)"},
                      BoundCase{"FarOver", std::string(300000, 'x'), 65536,
                                "pending-save.json: larger than 65536 bytes (300000 bytes)"}),
    [](const auto& info) { return info.param.label; });

TEST_F(FileCommands, BoundedReadKeepsTheOtherFailures) {
  EXPECT_EQ(call("local_read", {{"name", "missing.csv"}, {"max_bytes", 10}}).error, "ENOENT");
  EXPECT_EQ(call("local_read", {{"name", "../x"}, {"max_bytes", 10}}).error, "invalid path: ../x");
  spit(dir / "a.csv", "abc");
  // An explicit null max_bytes also means no bound.
  EXPECT_EQ(raw_of(call("local_read", {{"name", "a.csv"}, {"max_bytes", nullptr}})), "abc");  // null: no bound
}

TEST_F(FileCommands, BoundedReadStopsAFileWhoseSizeIsNotKnownInAdvance) {
  // A pipe has no size to check first: the bound holds while reading.
  for (const auto& [written, refused] :
       {std::pair{std::string(100, 'p'), true}, std::pair{std::string(5, 'p'), false}}) {
    SCOPED_TRACE(written.size());
    // The FIFO has no size to check before reading, unlike a regular file.
    const std::string fifo = dir / "pipe";
    fs::remove(fifo);
    // mkfifo fails if the path already exists, hence the remove just before it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      // Opening for writing blocks until some reader opens the FIFO. If the open fails, the thread
      // just ends.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      ASSERT_EQ(::write(fd, written.data(), written.size()), static_cast<ssize_t>(written.size()));
      ::close(fd);
    });
    // Bound 10: the 100-byte case must be refused and the 5-byte case returned whole.
    const CommandReply r = call("local_read", {{"name", "pipe"}, {"max_bytes", 10}});
    // Had the read not opened the pipe, the writer would wait for a reader forever.
    const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The non-blocking open above gives the writer a reader, so this join cannot hang even if the
    // command never opened the pipe.
    writer.join();
    if (unblock >= 0) ::close(unblock);
    if (refused) {
      // Unlike the regular-file refusals, no size follows, since a pipe's full length is never
      // known.
      EXPECT_EQ(r.error, "pipe: larger than 10 bytes");
    } else {
      ASSERT_TRUE(r.ok()) << *r.error;
      EXPECT_EQ(raw_of(r), written);
    }
  }
}

TEST_F(FileCommands, RemoveFileAndFolder) {
  spit(dir / "a.csv", "x");
  EXPECT_TRUE(call("local_remove", {{"name", "a.csv"}}).ok());
  EXPECT_FALSE(fs::exists(dir / "a.csv"));
  // Removing a missing file, or a file under a missing folder, succeeds.
  EXPECT_TRUE(call("local_remove", {{"name", "a.csv"}}).ok());  // already gone counts as done
  EXPECT_TRUE(call("local_remove", {{"name", "none/a.csv"}}).ok());
  fs::create_directories(dir / "keep");
  // local_remove does not remove folders. It fails with an OS error and the folder stays.
  EXPECT_THAT(*call("local_remove", {{"name", "keep"}}).error, MatchesRegex("keep: .+ \\(os error [0-9]+\\)"));
  EXPECT_TRUE(fs::exists(dir / "keep"));

  spit(dir / "backups/2024-01-01/trades.csv", "x");
  spit(dir / "backups/2024-01-01/deep/more.csv", "y");
  // Removes the whole subtree, nested folders included, but leaves the parent.
  EXPECT_TRUE(call("local_remove_dir", {{"dir", "backups/2024-01-01"}}).ok());
  EXPECT_FALSE(fs::exists(dir / "backups/2024-01-01"));
  EXPECT_TRUE(fs::exists(dir / "backups"));
  EXPECT_TRUE(call("local_remove_dir", {{"dir", "backups/never"}}).ok());
  spit(dir / "file.csv", "x");
  // local_remove_dir on a regular file fails and keeps the file.
  EXPECT_FALSE(call("local_remove_dir", {{"dir", "file.csv"}}).ok());
  EXPECT_TRUE(fs::exists(dir / "file.csv"));
  // "a/../.." resolves above the data folder, so it is refused before touching anything.
  EXPECT_EQ(call("local_remove_dir", {{"dir", "a/../.."}}).error, "invalid path: a/../..");
}

TEST_F(FileCommands, RemoveDirDoesNotFollowALinkOutOfTheFolder) {
  ScratchDir outside;
  spit(outside / "precious.txt", "keep me");
  fs::create_directory_symlink(outside.path(), dir / "link");
  // Succeeds by removing the link itself. The folder it points to and its files stay.
  EXPECT_TRUE(call("local_remove_dir", {{"dir", "link"}}).ok());
  EXPECT_EQ(slurp(outside / "precious.txt"), "keep me");
}

TEST_F(FileCommands, TheDataFolderItselfMayBeALink) {
  // A journal kept on another disk through a link the user made: the folder's own path
  // is followed once; only what lies beneath it must not be a link.
  ScratchDir real;
  fs::create_directory_symlink(real.path(), dir / "journal");
  // One iteration uses the link itself as the data folder and the other a path below it. local_dir
  // reports the path as configured, not the resolved target.
  for (const std::string& folder : {dir / "journal", dir / "journal/nested"}) {
    SCOPED_TRACE(folder);
    EnvOverride linked("FH_DATA_DIR", folder);
    ASSERT_TRUE(write("screenshots/t1/a.png", "png").ok());
    EXPECT_EQ(raw_of(call("local_read", {{"name", "screenshots/t1/a.png"}})), "png");
    EXPECT_EQ(json_of(call("local_list", {{"dir", "screenshots"}})), nlohmann::json::array({"t1"}));
    EXPECT_EQ(json_of(call("local_dir", nlohmann::json::object())), folder);
    EXPECT_TRUE(call("local_remove", {{"name", "screenshots/t1/a.png"}}).ok());
    EXPECT_TRUE(call("local_remove_dir", {{"dir", "screenshots"}}).ok());
  }
  // The nested run created "nested" inside the real folder through the link, and removing
  // "screenshots" there left it in place.
  EXPECT_TRUE(fs::is_directory(real / "nested"));
}

TEST_F(FileCommands, ALinkInPlaceOfTheTemporaryIsReplacedNotWrittenThrough) {
  ScratchDir outside;
  spit(outside / "secret.csv", "outside");
  spit(dir / "trades.csv", "old");
  // A link sits where the write's temporary would be created.
  fs::create_symlink(outside / "secret.csv", dir / "trades.csv.tmp");
  ASSERT_TRUE(write("trades.csv", "new").ok());
  EXPECT_EQ(slurp(outside / "secret.csv"), "outside");
  EXPECT_FALSE(fs::is_symlink(dir / "trades.csv"));
  EXPECT_EQ(slurp(dir / "trades.csv"), "new");
  // symlink_status also sees a dangling link, so this proves the temporary's name is fully gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "trades.csv.tmp")));
}

struct LinkCase {
  std::string command;
  std::string name;
  std::optional<std::string> refused_for;  // the link the refusal names ("" for the name itself); nullopt: succeeds
};

// Planted links out of the folder (and one within it): no command reaches through them.
class LinksInTheFolder : public FileCommands, public ::testing::WithParamInterface<LinkCase> {
 protected:
  // The target of the planted links. Its contents are snapshotted before and after each case.
  ScratchDir outside;

  // Planted: accounts.csv links to a file outside, and copy.csv links relatively to trades.csv
  // inside the folder. screenshots links to the outside folder, and backups/2024-01-02 is a folder
  // link one level down.
  void SetUp() override {
    spit(outside / "secret.csv", "outside");
    spit(outside / "t1/a.png", "outside image");
    spit(dir / "trades.csv", "inside");
    fs::create_symlink(outside / "secret.csv", dir / "accounts.csv");
    fs::create_symlink("trades.csv", dir / "copy.csv");
    fs::create_directory_symlink(outside.path(), dir / "screenshots");
    fs::create_directories(dir / "backups");
    fs::create_directory_symlink(outside.path(), dir / "backups/2024-01-02");
  }

  CommandReply run(const LinkCase& c) {
    if (c.command == "local_write") return write(c.name, "new");
    // local_list and local_remove_dir take their path as "dir"; the others take "name".
    const bool folder = c.command == "local_list" || c.command == "local_remove_dir";
    return call(c.command, {{folder ? "dir" : "name", c.name}});
  }

  // Each entry below `outside` becomes "relative path=content", with "/" for folders. Sorting
  // makes the compare independent of iteration order.
  std::vector<std::string> outside_files() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(outside.path()))
      found.push_back(fs::relative(entry.path(), outside.path()).string() + "=" +
                      (entry.is_regular_file() ? slurp(entry.path().string()) : std::string("/")));
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_P(LinksInTheFolder, AreRefusedWithTheNameAndTheLinkOrRemovedThemselves) {
  const LinkCase& c = GetParam();
  const auto before = outside_files();
  const CommandReply r = run(c);
  if (c.refused_for) {
    // The refusal names either the whole name ("it is") or the leading part of the path that is a
    // link.
    const std::string what = c.refused_for->empty() ? "it is" : *c.refused_for + " is";
    EXPECT_EQ(r.error, c.name + ": refused because " + what + " a symbolic link; the journal folder follows no links");
  } else {
    EXPECT_TRUE(r.ok()) << *r.error;
    // symlink_status is used because plain exists() would follow the link to a target that still
    // exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.name))) << "the link itself is removed";
  }
  EXPECT_EQ(outside_files(), before);
  // trades.csv must be unchanged even in the copy.csv cases, which point at it.
  EXPECT_EQ(slurp(dir / "trades.csv"), "inside");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LinksInTheFolder,
    ::testing::Values(LinkCase{"local_read", "accounts.csv", ""}, LinkCase{"local_write", "accounts.csv", ""},
                      LinkCase{"local_read", "copy.csv", ""}, LinkCase{"local_write", "copy.csv", ""},
                      LinkCase{"local_read", "screenshots/t1/a.png", "screenshots"},
                      LinkCase{"local_write", "screenshots/t2/b.png", "screenshots"},
                      LinkCase{"local_write", "screenshots/t1/a.png", "screenshots"},
                      LinkCase{"local_remove", "screenshots/t1/a.png", "screenshots"},
                      LinkCase{"local_list", "screenshots", ""},
                      LinkCase{"local_list", "screenshots/t1", "screenshots"},
                      LinkCase{"local_remove_dir", "screenshots/t1", "screenshots"},
                      LinkCase{"local_read", "backups\\2024-01-02\\secret.csv", "backups/2024-01-02"},
                      LinkCase{"local_write", "backups/2024-01-02/trades.csv", "backups/2024-01-02"},
                      LinkCase{"local_list", "backups/2024-01-02", ""},
                      LinkCase{"local_remove", "accounts.csv", std::nullopt},
                      LinkCase{"local_remove_dir", "screenshots", std::nullopt},
                      LinkCase{"local_remove_dir", "backups/2024-01-02", std::nullopt}));

TEST_F(FileCommands, ListNamesOnly) {
  spit(dir / "backups/2024-01-01/trades.csv", "x");
  spit(dir / "backups/2024-01-02/trades.csv", "x");
  spit(dir / "backups/notes.txt", "x");
  spit(dir / "backups/bad\xFFname", "x");
  // Sorted because the listing's order is not fixed. Only the names one level down are returned.
  auto names = json_of(call("local_list", {{"dir", "backups"}})).get<std::vector<std::string>>();
  std::sort(names.begin(), names.end());
  // The invalid byte in a name comes back as the replacement sequence shown, not as the raw byte.
  EXPECT_EQ(names, (std::vector<std::string>{"2024-01-01", "2024-01-02", "bad\xEF\xBF\xBDname", "notes.txt"}));
  // A missing folder and a path that is a file both list as an empty array. An empty dir name is
  // refused as an invalid path.
  EXPECT_EQ(json_of(call("local_list", {{"dir", "missing"}})), nlohmann::json::array());
  EXPECT_EQ(json_of(call("local_list", {{"dir", "backups/notes.txt"}})), nlohmann::json::array());
  EXPECT_EQ(call("local_list", {{"dir", ""}}).error, "invalid path: ");
}

TEST_F(FileCommands, LocalDirCreatesAndNamesTheFolder) {
  // Two levels of the data folder do not exist yet; local_dir creates them all.
  EnvOverride nested("FH_DATA_DIR", dir / "new/data");
  const CommandReply r = call("local_dir", nlohmann::json::object());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(json_of(r), dir / "new/data");
  EXPECT_TRUE(fs::is_directory(dir / "new/data"));
}

TEST_F(FileCommands, DataFolderFailureReachesEveryCommand) {
  // A plain file stands where a parent of the data folder must be created, so resolving the folder
  // fails.
  spit(dir / "blocker", "x");
  EnvOverride blocked("FH_DATA_DIR", dir / "blocker/data");
  // The regex forbids a colon, so the error has no file name in front. The failure comes from the
  // folder, before any name is used.
  const auto bare = MatchesRegex("[^:]+ \\(os error [0-9]+\\)");  // no name in front
  EXPECT_THAT(*call("local_dir", nlohmann::json::object()).error, bare);
  EXPECT_THAT(*call("local_read", {{"name", "a.csv"}}).error, bare);
  EXPECT_THAT(*write("a.csv", "x").error, bare);
  EXPECT_THAT(*call("local_open_dir", nlohmann::json::object()).error, bare);
}

TEST_F(FileCommands, OpenDirStartsTheFileManagerWithoutWaiting) {
  ScratchDir bin;
  const std::string marker = bin / "opened";
  // Written aside and renamed, so the marker is never seen between its creation and its text.
  spit(bin / "xdg-open",
       "#!/bin/sh\nsleep 2\nprintf '%s' \"$1\" > '" + marker + ".part' && mv '" + marker + ".part' '" + marker + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // The fake opener's folder goes first on PATH, so it is found before any system one.
  EnvOverride path("PATH", bin.path() + ":/usr/bin:/bin");

  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(call("local_open_dir", nlohmann::json::object()).ok());
  // Returning within 1 second while the opener sleeps 2 shows the command does not wait for the
  // child.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  // Polls up to 100 times at 50 ms, giving the opener about 5 seconds to write.
  for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The opener was given the data folder's path as its argument.
  EXPECT_EQ(slurp(marker), dir.path());

  EnvOverride nowhere("PATH", bin / "empty");
  // With no opener on PATH, the start fails with os error 2 (ENOENT), and that failure reaches the
  // reply.
  EXPECT_THAT(*call("local_open_dir", nlohmann::json::object()).error, MatchesRegex("[^:]+ \\(os error 2\\)"));
}

struct ArgsCase {
  std::string command;
  nlohmann::json args;
  std::string error;
};

class BadArgs : public FileCommands, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(BadArgs, RefusedWithTheArgumentErrorText) {
  // Every text has the form "invalid args `key` for command `name`: reason".
  EXPECT_EQ(call(GetParam().command, GetParam().args).error, GetParam().error);
}

// Keys are case-sensitive ("Name" counts as missing). An array in place of the object reports the
// key as missing. max_bytes refuses strings, booleans, negatives and fractions.
INSTANTIATE_TEST_SUITE_P(
    Args, BadArgs,
    ::testing::Values(
        ArgsCase{"local_read", nlohmann::json::object(),
                 "invalid args `name` for command `local_read`: command local_read missing required key name"},
        ArgsCase{"local_read",
                 {{"name", 5}},
                 "invalid args `name` for command `local_read`: invalid type: number, expected a string"},
        ArgsCase{"local_read",
                 {{"name", "a.csv"}, {"max_bytes", "10"}},
                 "invalid args `max_bytes` for command `local_read`: invalid type: string, expected a non-negative "
                 "integer"},
        ArgsCase{"local_read",
                 {{"name", "a.csv"}, {"max_bytes", true}},
                 "invalid args `max_bytes` for command `local_read`: invalid type: boolean, expected a non-negative "
                 "integer"},
        ArgsCase{
            "local_read",
            {{"name", "a.csv"}, {"max_bytes", -1}},
            "invalid args `max_bytes` for command `local_read`: invalid value: -1, expected a non-negative integer"},
        ArgsCase{"local_read",
                 {{"name", "a.csv"}, {"max_bytes", 1.5}},
                 "invalid args `max_bytes` for command `local_read`: invalid value: 1.5, expected a non-negative "
                 "integer"},
        ArgsCase{"local_list",
                 {{"dir", nullptr}},
                 "invalid args `dir` for command `local_list`: invalid type: null, expected a string"},
        ArgsCase{"local_remove",
                 {{"Name", "a"}},
                 "invalid args `name` for command `local_remove`: command local_remove missing required key name"},
        ArgsCase{
            "local_remove_dir", nlohmann::json::array(),
            "invalid args `dir` for command `local_remove_dir`: command local_remove_dir missing required key dir"}));

TEST_F(FileCommands, RawBodyWhereArgumentsAreExpected) {
  CommandRequest req;
  req.name = "local_read";
  req.raw_body = "name=trades.csv";
  // A raw body where JSON arguments are expected is reported as an argument error on `name`.
  EXPECT_THAT(*run_request(req).error, ::testing::StartsWith("invalid args `name` for command `local_read`"));
}

}  // namespace
}  // namespace quill
