/*
 * Decides whether a launcher entry belongs to this install by accepting only the narrow form the
 * installer writes. That form is a first group "[Desktop Entry]" with exactly one Exec key, whose
 * value, once its string escapes are undone, is one double-quoted program path. entry_program
 * parses through string_value and then quoted_argument. entry_owner first checks the file itself
 * (plain file, this user's, small) and then compares the parsed program with the install's paths
 * and with the executable name. remove_entry_of deletes only on kThis. Any text outside that form
 * gives kForeign, so unusual files are left alone.
 */
#include "common/entries.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "common/places.hpp"

namespace quill::setup {

namespace {

// The size is checked through st_size before reading, so an oversized file is called foreign
// without being read.
constexpr std::size_t kMaxEntrySize = 64 * 1024;  // a launcher entry is a few lines

// A trailing '\r' is dropped so CRLF lines compare the same as LF lines.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Undoes a string value's escapes (\s \n \t \r \\); none for an unknown escape.
std::optional<std::string> string_value(std::string_view v) {
  // Example: the text /a\sb becomes "/a b"; a value with \x gives none.
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\') {
      out += v[i];
      continue;
    }
    // A lone backslash at the end of the value has nothing to escape and makes the value invalid.
    if (++i == v.size()) return std::nullopt;
    switch (v[i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// One quoted Exec argument, the whole line: "..." with \" \` \$ \\ escaped and
// "%%" for a percent sign.
std::optional<std::string> quoted_argument(std::string_view v) {
  // The whole value must be one quoted word, so a value such as "/bin/x" %U fails, because its
  // last character is not a quote.
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    const char c = v[i];
    if (c == '\\') {
      // The escape must leave room for the closing quote: in "a\" the backslash would eat that
      // quote, so the value is refused.
      if (i + 2 >= v.size()) return std::nullopt;
      const char next = v[++i];
      if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
      out += next;
    } else if (c == '%') {
      // Example: "/x/100%%" yields /x/100%, while "%U" or a lone "%" is a field code and refused.
      if (i + 2 >= v.size() || v[i + 1] != '%') return std::nullopt;  // a field code
      out += '%';
      ++i;
    } else if (c == '"' || c == '`' || c == '$') {
      return std::nullopt;  // would need an escape inside quotes
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> entry_program(std::string_view text) {
  bool in_main_group = false, seen_group = false;
  std::optional<std::string> program;
  std::size_t at = 0;
  // The last line may lack a newline; end then falls back to the text's size.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim_blanks(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // A second group ends the scan with whatever Exec was found; a first group other than [Desktop
    // Entry] refuses the text outright.
    if (line.front() == '[') {
      // The main group comes first; later groups (actions) are not looked at.
      if (seen_group) break;
      seen_group = true;
      in_main_group = line == "[Desktop Entry]";
      if (!in_main_group) return std::nullopt;
      continue;
    }
    // A key line seen before any group header means the text is not in the expected form.
    if (!in_main_group) return std::nullopt;
    const std::size_t eq = line.find('=');
    // Only the Exec key counts; other keys, and lines without '=', are skipped.
    if (eq == std::string_view::npos || trim_blanks(line.substr(0, eq)) != "Exec") continue;
    if (program) return std::nullopt;  // two Exec lines: not an entry of ours
    const auto value = string_value(trim_blanks(line.substr(eq + 1)));
    if (!value) return std::nullopt;
    program = quoted_argument(*value);
    if (!program) return std::nullopt;
  }
  // None when no Exec line was found.
  return program;
}

EntryOwner entry_owner(const std::string& path, const std::vector<std::string>& programs) {
  if (path.empty()) return EntryOwner::kAbsent;
  struct stat st {};
  // lstat reports a link as a link, so it fails S_ISREG below; any error other than ENOENT, such
  // as EACCES, counts as foreign, so the path is never touched.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? EntryOwner::kAbsent : EntryOwner::kForeign;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || static_cast<std::size_t>(st.st_size) > kMaxEntrySize)
    return EntryOwner::kForeign;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto program = entry_program(text.str());
  if (!program) return EntryOwner::kForeign;
  // A plain string comparison with no path normalising, so the programs must be spelled exactly as
  // the installer wrote them.
  if (std::find(programs.begin(), programs.end(), *program) != programs.end()) return EntryOwner::kThis;
  const std::size_t slash = program->rfind('/');
  // Only the last path component is matched against kExeName, e.g. "/opt/other/" followed by that
  // name gives kOtherQuillary.
  if (slash != std::string::npos && program->substr(slash + 1) == kExeName) return EntryOwner::kOtherQuillary;
  return EntryOwner::kForeign;
}

void remove_entry_of(const std::string& path, const std::vector<std::string>& programs) {
  // Ownership is checked again right before the unlink; a failed unlink is ignored.
  if (entry_owner(path, programs) == EntryOwner::kThis) ::unlink(path.c_str());
}

}  // namespace quill::setup
