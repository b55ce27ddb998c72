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

// A file is hashed in the pieces it is read in: any cut gives the one-piece value.
TEST(ContentHash, GivesTheSameValueWhateverPiecesTheBytesComeIn) {
  const std::string bytes = "id,note\r\n1,caf\xC3\xA9\r\n2,b\r\n3,c";
  const std::uint32_t whole = content_hash(bytes);
  for (std::size_t first = 0; first <= bytes.size(); ++first) {
    for (std::size_t second = first; second <= bytes.size(); ++second) {
      ContentHasher hasher;
      const std::string_view view(bytes);
      hasher.feed(view.substr(0, first)).feed(view.substr(first, second - first)).feed(view.substr(second));
      EXPECT_EQ(hasher.finish(), whole) << first << ", " << second;
      EXPECT_EQ(hasher.size(), bytes.size());
    }
  }
  // A copy taken halfway goes on from there, as the original does.
  ContentHasher half;
  half.feed(std::string_view(bytes).substr(0, 9));
  ContentHasher other = half;
  EXPECT_EQ(other.feed(std::string_view(bytes).substr(9)).finish(), whole);
  EXPECT_EQ(half.finish(), content_hash(bytes.substr(0, 9)));
}

}  // namespace
}  // namespace quill::files
