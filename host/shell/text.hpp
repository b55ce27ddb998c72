// Text helpers shared by the shell and the commands: UTF-8 repair and URL decoding.
#pragma once

#include <string>
#include <string_view>

namespace quill {

// Replaces every ill-formed UTF-8 sequence with U+FFFD (one per maximal ill-formed
// subpart), so the text can go into JSON.
std::string to_valid_utf8(std::string_view bytes);

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace quill
