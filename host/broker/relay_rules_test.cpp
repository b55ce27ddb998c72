/*
 * Table tests for the token check, the header-value check and the reply serialiser. Each failing
 * expectation is labelled with the input that caused it.
 */
#include "broker/relay_rules.hpp"

#include <gtest/gtest.h>

namespace quill::relay {
namespace {

TEST(RelayRules, TokensAreTheMethodAndHeaderNameAlphabet) {
  for (const char* ok : {"GET", "post", "M-SEARCH", "accNum", "X-Custom_1", "!#$%&'*+-.^_`|~"})
    EXPECT_TRUE(is_token(ok)) << ok;
  // The last case shows that a CR LF pair is refused inside a name, so a name cannot carry a
  // second header line.
  for (const char* bad : {"", "GET ", "GE T", "Na:me", "a/b", "(x)", "caf\xC3\xA9", "a\"b", "x\r\nInjected: 1"})
    EXPECT_FALSE(is_token(bad)) << bad;
}

TEST(RelayRules, HeaderValuesRefuseControlsOtherThanTab) {
  for (const char* ok : {"", "Bearer abc.def", "a\tb", "caf\xC3\xA9", " spaced "})
    EXPECT_TRUE(is_header_value(ok)) << ok;
  // The three-byte constructor keeps the NUL byte that a plain C string would end on.
  for (const std::string& bad : {std::string("a\nb"), std::string("a\r\nX-Evil: 1"), std::string("a\0b", 3),
                                 std::string("\x1b[0m"), std::string("del\x7f")})
    EXPECT_FALSE(is_header_value(bad));
}

TEST(RelayRules, ReplyIsCompactStatusFirstWithMinimalEscapes) {
  const struct {
    std::uint16_t status;
    std::string body, json;
  } cases[] = {
      {200, R"({"ok":true})", R"({"status":200,"body":"{\"ok\":true}"})"},
      {204, "", R"({"status":204,"body":""})"},
      {500, "back\\slash\nline\ttab\x01", R"({"status":500,"body":"back\\slash\nline\ttab\u0001"})"},
      {404, "caf\xC3\xA9 \xF0\x9F\x98\x80 / \x7f", "{\"status\":404,\"body\":\"caf\xC3\xA9 \xF0\x9F\x98\x80 / \x7f\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialize_fetch_response(c.status, c.body), c.json);
}

}  // namespace
}  // namespace quill::relay
