// The credential vault's size limits and their failure texts, tested before
// the secret store is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill::vault {

inline constexpr std::size_t kMaxKeyBytes = 513;          // UTF-8 bytes
inline constexpr std::size_t kMaxValueUtf16Bytes = 2560;  // 1280 UTF-16 code units

// The failure text when `key` is too long (or holds a NUL), else nothing.
std::optional<std::string> key_limit_error(std::string_view key);

// The failure text when `value` is too long once encoded as UTF-16, else nothing.
std::optional<std::string> value_limit_error(std::string_view value);

}  // namespace quill::vault
