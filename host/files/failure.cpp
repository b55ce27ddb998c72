#include "files/failure.hpp"

#include <system_error>

namespace quill::files {

std::string system_error_text(int code) {
  return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace quill::files
