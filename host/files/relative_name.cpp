/*
 * Checks a name for a file in the data folder and rewrites it as plain components joined by "/";
 * resolve_name opens the data folder only after the name passes.
 */
#include "files/relative_name.hpp"

#include <cctype>

#include "files/data_dir.hpp"
#include "files/failure.hpp"

namespace quill::files {

std::optional<std::string> normalise_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  if (is_sep(name.front())) return std::nullopt;  // rooted (also UNC and device paths)
  // Only the first two bytes are checked, so a later "C:" passes as part of a component; the cast
  // keeps isalpha defined for bytes above 127.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return std::nullopt;  // drive prefix, with or without a root

  std::string joined;
  bool first = true;
  // Running once more with start == size handles the part after the last separator; start = end +
  // 1 then exceeds size and ends the loop. Example: "a//b/" gives a, empty, b, empty, joined as
  // "a/b".
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = start;
    while (end < name.size() && !is_sep(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (part == "..") return std::nullopt;
    if (part == ".") {
      if (first) return std::nullopt;
      continue;
    }
    first = false;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

JournalName resolve_name(std::string_view name) {
  std::optional<std::string> relative = normalise_name(name);
  // The message carries the name as sent, not its normalised form.
  if (!relative) throw Failure("invalid path: " + std::string(name));
  return JournalName{open_data_dir(), std::move(*relative)};
}

}  // namespace quill::files
