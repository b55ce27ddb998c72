#include "broker/vault_limits.hpp"

#include <gtest/gtest.h>

namespace quill::vault {
namespace {

const std::string kKeyText = "Attribute 'user' is longer than platform limit of 513 chars";
const std::string kValueText = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
const std::string kAstral = "\xF0\x9F\x94\x91";  // 🔑, two UTF-16 units

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(VaultLimits, KeyIsCountedInUtf8Bytes) {
  EXPECT_EQ(key_limit_error(""), std::nullopt);
  EXPECT_EQ(key_limit_error(std::string(513, 'k')), std::nullopt);
  EXPECT_EQ(key_limit_error(std::string(514, 'k')), kKeyText);
  EXPECT_EQ(key_limit_error(std::string(512, 'k') + "\xC3\xA9"), kKeyText);  // 514 bytes
  EXPECT_EQ(key_limit_error(std::string(511, 'k') + "\xC3\xA9"), std::nullopt);
}

TEST(VaultLimits, KeyWithNulIsRefusedRatherThanTruncated) {
  EXPECT_EQ(key_limit_error(std::string("a\0b", 3)), "Attribute 'user' contains a NUL character");
}

TEST(VaultLimits, ValueIsCountedInUtf16Units) {
  EXPECT_EQ(value_limit_error(""), std::nullopt);
  EXPECT_EQ(value_limit_error(std::string(1280, 'v')), std::nullopt);
  EXPECT_EQ(value_limit_error(std::string(1281, 'v')), kValueText);
  EXPECT_EQ(value_limit_error(repeat("\xC3\xA9", 1280)), std::nullopt);  // 2560 UTF-8 bytes, 1280 units
  EXPECT_EQ(value_limit_error(repeat(kAstral, 640)), std::nullopt);
  EXPECT_EQ(value_limit_error(repeat(kAstral, 641)), kValueText);
  EXPECT_EQ(value_limit_error(repeat(kAstral, 639) + "ab"), std::nullopt);
  EXPECT_EQ(value_limit_error(repeat(kAstral, 639) + "abc"), kValueText);
}

}  // namespace
}  // namespace quill::vault
