// How the file commands fail: a plain text for the page, and the system error form
// "<message> (os error <code>)".
#pragma once

#include <stdexcept>
#include <string>

namespace quill::files {

// Keeps the whole text, NUL bytes included (a name as sent may hold any byte).
struct Failure : std::runtime_error {
  explicit Failure(std::string t) : std::runtime_error(t), text(std::move(t)) {}
  std::string text;
};

std::string system_error_text(int code);

}  // namespace quill::files
