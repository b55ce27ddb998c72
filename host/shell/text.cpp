/*
 * Thin text helpers: UTF-8 repair forwards to the utf8 module's lossy decoder, and percent
 * decoding copies bytes, replacing each valid %XX with the byte it encodes.
 */
#include "shell/text.hpp"

#include "shell/utf8.hpp"

namespace quill {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) { return utf8::decode_lossy(bytes); }

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: for "%4" (size 2) the check fails and the "%" is
    // copied as is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int h = hex_value(text[i + 1]), l = hex_value(text[i + 2]);
      if (h >= 0 && l >= 0) {
        out += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace quill
