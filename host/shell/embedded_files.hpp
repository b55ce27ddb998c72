// The table of interface files compiled into the program: each entry is one file of
// the export, keyed by its path from the export root ("/index.html") and stored
// brotli-compressed. The generator emits the entries sorted by key, so a lookup is
// a binary search over constant data and nothing is built at start.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

struct EmbeddedFile {
  std::string_view key;       // path from the export root, beginning "/"
  const unsigned char* data;  // brotli stream
  std::size_t size;           // compressed size in bytes
  std::size_t raw_size;       // size once decompressed
};

struct EmbeddedFileTable {
  const EmbeddedFile* entries = nullptr;  // sorted by key, bytewise
  std::size_t count = 0;

  const EmbeddedFile* find(std::string_view key) const;
  std::size_t stored_bytes() const;
  std::size_t raw_bytes() const;
};

// The file's bytes, decompressed; nullopt when the stored stream is damaged.
std::optional<std::string> decompress(const EmbeddedFile& file);

}  // namespace quill
