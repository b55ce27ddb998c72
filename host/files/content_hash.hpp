// The fingerprint the page and the host both take of a file's bytes, so a patch
// is applied only to the file the page last saw.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::files {

// MurmurHash3 (x86, 32-bit, seed 0) of bytes given in any number of pieces: a file
// is hashed as it streams past, never held whole. Copies carry the state so far.
class ContentHasher {
 public:
  ContentHasher& feed(std::string_view bytes);
  std::uint32_t finish() const;
  std::uint64_t size() const { return size_; }

 private:
  void mix(std::uint32_t block);

  std::uint32_t h_ = 0;
  std::uint64_t size_ = 0;
  unsigned char carry_[4] = {};  // bytes of a block not yet complete
  unsigned carried_ = 0;
};

// MurmurHash3 (x86, 32-bit, seed 0) of the bytes: fast over megabytes, and the page
// computes the same value from the same bytes.
std::uint32_t content_hash(std::string_view bytes);

}  // namespace quill::files
