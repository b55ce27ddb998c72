/*
 * Tests the UTF-8 module against a table of inputs and their lossy decodings, and checks UTF-16
 * lengths. The same table checks is_valid: an input is valid exactly when decoding leaves it
 * unchanged, so every row tests both functions.
 */
#include "shell/utf8.hpp"

#include <gtest/gtest.h>

namespace quill::utf8 {
namespace {

// The three-byte UTF-8 form of the replacement character that decode_lossy emits.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct LossyCase {
  std::string input;
  std::string expected;
};

class DecodeLossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(DecodeLossy, ReplacesEachMaximalIllFormedSubpart) {
  EXPECT_EQ(decode_lossy(GetParam().input), GetParam().expected);
  EXPECT_EQ(is_valid(GetParam().input), GetParam().input == GetParam().expected);
}

// Several R in a row show the subpart rule: a byte that cannot start a sequence, or a second byte
// outside its lead's range, ends the subpart at once, so each byte gets its own R; the cut-short
// four-byte prefix before "A" is one subpart, so one R.
INSTANTIATE_TEST_SUITE_P(Utf8, DecodeLossy,
                         ::testing::Values(LossyCase{"", ""}, LossyCase{"plain ascii", "plain ascii"},
                                           LossyCase{std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
                                           LossyCase{"\xEF\xBB\xBF"
                                                     "bom stays",
                                                     "\xEF\xBB\xBF"
                                                     "bom stays"},
                                           LossyCase{"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                                           LossyCase{"a\x80"
                                                     "b",
                                                     "a" + R + "b"},                      // lone continuation
                                           LossyCase{"\xC0\xAF", R + R},                  // overlong two-byte
                                           LossyCase{"\xE0\x80\xAF", R + R + R},          // overlong three-byte
                                           LossyCase{"\xED\xA0\x80", R + R + R},          // surrogate
                                           LossyCase{"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
                                           LossyCase{"\xF0\x9F\x98"
                                                     "A",
                                                     R + "A"},        // truncated, one replacement
                                           LossyCase{"\xE2\x82", R},  // truncated at the end
                                           LossyCase{"\xFF\xFE"
                                                     "x",
                                                     R + R + "x"}));

TEST(Utf16Length, CountsSurrogatePairsForAstralCharacters) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  // Two- and three-byte characters each take one UTF-16 unit.
  EXPECT_EQ(utf16_length("\xC3\xA9\xE2\x82\xAC"), 2u);  // é €
  // The four-byte character needs a surrogate pair, so with "a" the count is 3.
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"
                         "a"),
            3u);  // 😀 a
}

}  // namespace
}  // namespace quill::utf8
