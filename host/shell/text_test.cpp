/*
 * Tests the two text helpers: a table of UTF-8 inputs with their repaired forms, and percent
 * decoding of good, broken and mixed escapes.
 */
#include "shell/text.hpp"

#include <gtest/gtest.h>

namespace quill {
namespace {

struct Utf8Case {
  std::string in, out;
};

class ToValidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ToValidUtf8, ReplacesOnlyInvalidSequences) { EXPECT_EQ(to_valid_utf8(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ToValidUtf8,
    ::testing::Values(Utf8Case{"plain", "plain"},
                      Utf8Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88"},
                      Utf8Case{"a\xFFz", "a\xEF\xBF\xBDz"}, Utf8Case{"\xC3", "\xEF\xBF\xBD"},  // cut short
                      Utf8Case{"\xE2\x82z", "\xEF\xBF\xBDz"},            // one mark for a cut-short sequence
                      Utf8Case{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
                      Utf8Case{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
                      Utf8Case{std::string("a\0b", 3), std::string("a\0b", 3)}));

TEST(PercentDecode, DecodesEscapesAndLeavesBrokenOnesAlone) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  // Lowercase hex digits decode too; three escapes give the three bytes of one character.
  EXPECT_EQ(percent_decode("%e2%82%ac"), "\xE2\x82\xAC");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  // "%zz" is left alone and the scan goes on, so the "%41" after it still decodes to "A".
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
}

}  // namespace
}  // namespace quill
