/*
 * Tests normalise_name and resolve_name together: each refused name must give nullopt and also
 * make resolve_name throw Failure with the name as sent, while each accepted name must give the
 * same joined form from both, with a scratch folder as the data folder.
 */
#include "files/relative_name.hpp"

#include <gtest/gtest.h>

#include "files/failure.hpp"
#include "files/test_support.hpp"

namespace quill::files {
namespace {

using testing_support::EnvOverride;
using testing_support::ScratchDir;

class RefusedName : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedName, FailsWithInvalidPathAndTheNameAsSent) {
  EXPECT_FALSE(normalise_name(GetParam()));
  // The name is checked first, so even an unusable data folder does not mask the refusal.
  EnvOverride data("FH_DATA_DIR", "/proc/no-such-place/x");
  try {
    resolve_name(GetParam());
    // Reached only when resolve_name returns instead of throwing.
    FAIL() << "accepted " << GetParam();
  } catch (const Failure& f) {
    EXPECT_EQ(f.text, "invalid path: " + GetParam());
  }
}

// The last case is built with an explicit length of 3, since a literal alone would end at its NUL;
// "a/.." and "a/../b" show that ".." is refused after a component too.
INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values("", "/accounts.csv", "\\accounts.csv", "C:accounts.csv",
                                           "C:\\x\\accounts.csv", "./accounts.csv", ".", "..", "a/../b", "../x", "a/..",
                                           "\\\\server\\share\\x", "//x", "/", std::string("a\0b", 3)));

struct Accepted {
  std::string name, joined;
};

class AcceptedName : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedName, JoinsPlainComponents) {
  EXPECT_EQ(normalise_name(GetParam().name), GetParam().joined);
  ScratchDir dir;
  EnvOverride data("FH_DATA_DIR", dir.path());
  const JournalName resolved = resolve_name(GetParam().name);
  EXPECT_EQ(resolved.relative, GetParam().joined);
  EXPECT_TRUE(resolved.folder);
}

// Only an exact "." or ".." is special, so "..." and ".hidden" pass as ordinary names.
INSTANTIATE_TEST_SUITE_P(Names, AcceptedName,
                         ::testing::Values(Accepted{"trades.csv", "trades.csv"}, Accepted{"a/./b", "a/b"},
                                           Accepted{"a//b", "a/b"}, Accepted{"a/b/", "a/b"},
                                           Accepted{"backups\\2024-01-31\\trades.csv", "backups/2024-01-31/trades.csv"},
                                           Accepted{"...", "..."}, Accepted{".hidden", ".hidden"},
                                           Accepted{"a/C:b", "a/C:b"}));

}  // namespace
}  // namespace quill::files
