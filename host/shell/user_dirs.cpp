/*
 * Reads a user-dirs file's text line by line the way a shell sourcing it would: each KEY="value"
 * line is unquoted, "$HOME" expanded, and only absolute results count, the last one winning.
 * read_user_dirs_file supplies that text from the config folder, empty when missing.
 */
#include "shell/user_dirs.hpp"

#include <fstream>
#include <sstream>

namespace quill {

namespace {

// The double-quoted value at the start of `v`, with the shell's backslash escapes
// undone; none without a closing quote or with anything after it.
std::optional<std::string> unquote(std::string_view v) {
  if (v.empty() || v.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    // A backslash copies the next character literally, so \" does not close the value.
    if (v[i] == '\\' && i + 1 < v.size()) {
      out += v[++i];
    } else if (v[i] == '"') {
      std::string_view rest = v.substr(i + 1);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r'))
        rest.remove_prefix(1);
      // Only blanks or a # comment may follow the closing quote.
      if (!rest.empty() && rest.front() != '#') return std::nullopt;
      return out;
    } else {
      out += v[i];
    }
  }
  return std::nullopt;
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> user_dir_from_user_dirs(std::string_view text, std::string_view key, std::string_view home) {
  std::optional<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The key must start the line and be followed directly by "=", so "XDG_DESKTOP_DIR =" or a
    // longer key with the same start is skipped.
    if (line.substr(0, key.size()) != key || line.substr(key.size(), 1) != "=") continue;
    std::optional<std::string> value = unquote(line.substr(key.size() + 1));
    if (!value) continue;
    // "$HOME" counts only alone or before "/": "$HOMEX/a" is not expanded and, not starting with
    // "/", is skipped.
    if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
      if (home.empty()) continue;
      *value = std::string(home) + value->substr(5);
    } else if (value->empty() || value->front() != '/') {
      continue;  // only "$HOME/..." and absolute paths mean a folder
    }
    found = without_trailing_slashes(std::move(*value));  // the last assignment wins, as when sourced
  }
  return found;
}

std::string read_user_dirs_file(const std::string& config_home) {
  if (config_home.empty()) return {};
  std::ifstream in(config_home + "/user-dirs.dirs", std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quill
