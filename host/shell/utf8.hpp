// UTF-8 checks shared by the shell (text handed to the page), the relay (lossy
// decoding of reply bodies) and the vault (strict reading, UTF-16 length).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quill::utf8 {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence. U+0000 is a valid character.
bool is_valid(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed subpart (the replacement policy of the Unicode
// standard, which browsers and most libraries follow).
std::string decode_lossy(std::string_view bytes);

// Number of UTF-16 code units needed for `text`, which must be valid UTF-8.
std::size_t utf16_length(std::string_view text);

}  // namespace quill::utf8
