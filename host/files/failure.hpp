// How the file commands fail: a plain text for the page, and the system error form
// "<message> (os error <code>)".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quill::files {

// Keeps the whole text, NUL bytes included (a name as sent may hold any byte).
struct Failure : std::runtime_error {
  explicit Failure(std::string t) : std::runtime_error(t), text(std::move(t)) {}
  std::string text;
};

std::string system_error_text(int code);

// The refusal of a name whose path meets a symbolic link: `name` as sent, `link` the
// leading part of `relative` that is the link (nullopt when it moved away meanwhile).
std::string link_refusal_text(std::string_view name, std::string_view relative, const std::optional<std::string>& link);

}  // namespace quill::files
