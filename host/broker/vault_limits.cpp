#include "broker/vault_limits.hpp"

#include "shell/utf8.hpp"

namespace quill::vault {
namespace {

std::string too_long(std::string_view name, std::size_t limit) {
  return "Attribute '" + std::string(name) + "' is longer than platform limit of " + std::to_string(limit) + " chars";
}

}  // namespace

std::optional<std::string> key_limit_error(std::string_view key) {
  if (key.size() > kMaxKeyBytes) return too_long("user", kMaxKeyBytes);
  // The store keys items by C strings: a NUL would silently address another key's item.
  if (key.find('\0') != std::string_view::npos) return std::string("Attribute 'user' contains a NUL character");
  return std::nullopt;
}

std::optional<std::string> value_limit_error(std::string_view value) {
  if (utf8::utf16_length(value) * 2 > kMaxValueUtf16Bytes)
    return too_long("password encoded as UTF-16", kMaxValueUtf16Bytes);
  return std::nullopt;
}

}  // namespace quill::vault
