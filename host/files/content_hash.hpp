// The fingerprint the page and the host both take of a file's bytes, so a patch
// is applied only to the file the page last saw.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::files {

// MurmurHash3 (x86, 32-bit, seed 0) of the bytes: fast over megabytes, and the page
// computes the same value from the same bytes.
std::uint32_t content_hash(std::string_view bytes);

}  // namespace quill::files
