/*
 * Text helpers shared by the setup and the installer: UTF-8 aware trimming, the single cleaning
 * rule for recorded locations, the check of a typed install folder, error texts, size parsing and
 * Desktop Entry escaping. trim_unicode_space() underlies the cleaning, folder and size rules.
 * exec_argument() quotes first and then applies entry_string(), so an Exec value carries both
 * layers of escaping in that order.
 */
#include "common/text_rules.hpp"

#include <cstdint>
#include <system_error>

namespace quill::setup {

namespace {

// The code points of Unicode's White_Space property, including the ASCII controls from tab to
// carriage return.
bool is_unicode_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one well-formed UTF-8 character at `at`; its length, or 0 when the bytes
// there do not form one (such bytes are never white space).
std::size_t decode_at(std::string_view s, std::size_t at, uint32_t& out) {
  // Indexing is unchecked; the length test below keeps every read inside `s`.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(at);
  // The lead byte gives the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
  // 11110xxx gives 4. A continuation byte, or a byte of 0xF8 or above, gives 0.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off at the end of the text is not decoded.
  if (n == 0 || at + n > s.size()) return 0;
  // Keeps only the payload bits of the lead byte; each continuation byte adds six more. For
  // example, C2 A0 gives (0x02 << 6) | 0x20 = 0xA0.
  uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    // Every continuation byte must have the form 10xxxxxx, or the whole sequence is rejected.
    if ((b(at + i) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(at + i) & 0x3F);
  }
  out = v;
  return n;
}

}  // namespace

// The first loop stops at the first character that is not white space or does not decode. The
// second loop moves an undecodable byte forward by one and counts it as content, so such bytes are
// kept. For example, "  /opt/x" followed by a no-break space gives "/opt/x". Text made only of
// white space gives "".
std::string trim_unicode_space(std::string_view text) {
  // Forward: skip white space from the start.
  std::size_t start = 0;
  for (uint32_t c; start < text.size();) {
    const std::size_t n = decode_at(text, start, c);
    if (n == 0 || !is_unicode_space(c)) break;
    start += n;
  }
  // Walk all characters after start, remembering where the last non-space ends.
  std::size_t end = start;
  for (std::size_t at = start; at < text.size();) {
    uint32_t c = 0;
    std::size_t n = decode_at(text, at, c);
    const bool space = n != 0 && is_unicode_space(c);
    if (n == 0) n = 1;
    at += n;
    if (!space) end = at;
  }
  return std::string(text.substr(start, end - start));
}

// " \"/opt/q\" " is trimmed to "\"/opt/q\"" and then becomes "/opt/q". In "\" /opt/q \"" the inner
// spaces stay. Repeated quotes are all removed, and text made only of quotes gives "".
std::string clean_location(std::string_view recorded) {
  std::string s = trim_unicode_space(recorded);
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == '"') ++a;
  while (b > a && s[b - 1] == '"') --b;
  return s.substr(a, b - a);
}

// "  /srv/app//" gives "/srv/app". "/" becomes "" once its slash is removed, so the root is
// refused. Bytes of 0x80 and above are allowed, so non-ASCII names pass.
std::optional<std::string> install_folder(std::string_view typed) {
  std::string folder = trim_unicode_space(typed);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder.front() != '/') return std::nullopt;
  for (unsigned char c : folder)
    if (c == '"' || c < 0x20 || c == 0x7F) return std::nullopt;
  return folder;
}

// On Linux, os_error_text(EACCES) ends in "(os error 13)"; the message before it comes from the
// system.
std::string os_error_text(int code) {
  return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

// " +4096\n" gives 4096. "", "+", "-5" and "1e3" all give 0, so 0 also stands for "did not parse".
unsigned long long parse_size_text(std::string_view text) {
  std::string t = trim_unicode_space(text);
  std::string_view v = t;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return 0;
  unsigned long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 0;
    const unsigned d = static_cast<unsigned>(c - '0');
    // n * 10 + d stays in range exactly when n <= (max - d) / 10. With max = 18446744073709551615
    // and n = 1844674407370955161, d = 5 passes and d = 6 returns 0.
    if (n > (~0ULL - d) / 10) return 0;  // overflow
    n = n * 10 + d;
  }
  return n;
}

// Inside double quotes the Exec rules reserve the double quote, backtick, dollar and backslash, so
// each gets a backslash; "%" is doubled so that it is not read as a field code. Then
// entry_string() doubles every backslash again. For example, /a$b gives "/a\$b" and finally
// "/a\\$b".
std::string exec_argument(std::string_view arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return entry_string(quoted);
}

// Only these four characters change; everything else, ";" included, is copied as it is.
std::string entry_string(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Exec carries the program as one quoted argument with no field codes. Path is escaped as a plain
// string, without Exec quoting.
std::string desktop_entry(std::string_view exe, std::string_view folder, std::string_view icon) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.5\n"
         "Name=Quillary\n"
         "Comment=Trading journal for prop-firm accounts\n"
         "Exec=" +
         exec_argument(exe) +
         "\n"
         "Path=" +
         entry_string(folder) + "\n" + (icon.empty() ? std::string() : "Icon=" + entry_string(icon) + "\n") +
         "Terminal=false\n"
         "Categories=Office;Finance;\n";
}

}  // namespace quill::setup
