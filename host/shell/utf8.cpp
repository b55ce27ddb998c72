#include "shell/utf8.hpp"

namespace quill::utf8 {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when the bytes
// there are ill-formed; `consumed` then holds the length of the maximal
// ill-formed subpart (at least 1) that one U+FFFD stands for.
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& consumed) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  consumed = 1;
  if (lead < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char c = b(i + k);
    const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) return 0;
    consumed = k + 1;
  }
  consumed = need;
  return need;
}

}  // namespace

bool is_valid(std::string_view bytes) {
  std::size_t i = 0, consumed = 0;
  while (i < bytes.size()) {
    const std::size_t n = sequence_at(bytes, i, consumed);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0, consumed = 0;
  while (i < bytes.size()) {
    const std::size_t n = sequence_at(bytes, i, consumed);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += consumed;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte forms become surrogate pairs
  }
  return units;
}

}  // namespace quill::utf8
