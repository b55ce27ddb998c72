// The system secret store (the desktop's Secret Service over D-Bus): one
// item per key under the service "Fernhollow". No fallback of any kind: when
// the service cannot be reached the call fails.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace quill::vault {

inline constexpr const char* kServiceName = "Fernhollow";

struct StoreFailure {
  std::string text;  // the text the interface shows
};

// The stored value (null when there is no item), or the failure.
std::variant<std::optional<std::string>, StoreFailure> store_lookup(const std::string& key);
// Creates or replaces the item of `key`.
std::optional<StoreFailure> store_save(const std::string& key, const std::string& value);
// Removes every item of `key`; removing nothing succeeds.
std::optional<StoreFailure> store_clear(const std::string& key);

}  // namespace quill::vault
