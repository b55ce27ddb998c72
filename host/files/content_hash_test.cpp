#include "files/content_hash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quill::files {
namespace {

// Published MurmurHash3 x86_32 values for seed 0: the page's implementation is
// checked against the same table, so both sides agree on every length's tail.
TEST(ContentHash, MatchesTheReferenceValues) {
  struct Case {
    std::string bytes;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"", 0u},
      {std::string("\0\0\0\0", 4), 0x2362F9DEu},
      {"abc", 0xB3DD93FAu},
      {"hello", 0x248BFA47u},
      {"The quick brown fox jumps over the lazy dog", 0x2E4FF723u},
  };
  for (const Case& c : cases) EXPECT_EQ(content_hash(c.bytes), c.hash) << '"' << c.bytes << '"';
}

TEST(ContentHash, ReadsBytesAboveSevenBitsUnsigned) {
  EXPECT_NE(content_hash("\xC3\xA9"), content_hash("\x43\x29"));
  EXPECT_NE(content_hash("id\r\n\xE2\x82\xAC"), content_hash("id\r\n\x62\x02\x2C"));
}

}  // namespace
}  // namespace quill::files
