/*
 * Builds the two failure texts the file commands show: a system error as "<message> (os error
 * <code>)" and a refusal for a path that meets a symbolic link.
 */
#include "files/failure.hpp"

#include <system_error>

namespace quill::files {

std::string system_error_text(int code) {
  return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::string link_refusal_text(std::string_view name, std::string_view relative,
                              const std::optional<std::string>& link) {
  // With no link known the path is blamed; a link equal to the whole relative name is the name
  // itself; any other link is named.
  std::string what = !link               ? "a symbolic link lies on its path"
                     : *link == relative ? "it is a symbolic link"
                                         : *link + " is a symbolic link";
  return std::string(name) + ": refused because " + what + "; the journal folder follows no links";
}

}  // namespace quill::files
