/*
 * Binary-searches the generator's sorted table for a path, totals the compressed and decompressed
 * sizes, and decodes one entry's brotli stream into a string of its recorded size.
 */
#include "shell/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace quill {

const EmbeddedFile* EmbeddedFileTable::find(std::string_view key) const {
  const EmbeddedFile* end = entries + count;
  // lower_bound relies on entries being sorted bytewise by key; on an unsorted table a present key
  // can be missed.
  const EmbeddedFile* it =
      std::lower_bound(entries, end, key, [](const EmbeddedFile& e, std::string_view k) { return e.key < k; });
  return (it != end && it->key == key) ? it : nullptr;
}

std::size_t EmbeddedFileTable::stored_bytes() const {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += entries[i].size;
  return total;
}

std::size_t EmbeddedFileTable::raw_bytes() const {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += entries[i].raw_size;
  return total;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
  std::string out(file.raw_size, '\0');
  std::size_t out_size = out.size();
  // An empty file still has a (tiny) brotli stream; the decoder wants a non-null buffer.
  uint8_t dummy = 0;
  uint8_t* dst = out.empty() ? &dummy : reinterpret_cast<uint8_t*>(out.data());
  // A stream that decodes to a length other than raw_size is refused as damaged too.
  if (BrotliDecoderDecompress(file.size, file.data, &out_size, dst) != BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != file.raw_size)
    return std::nullopt;
  return out;
}

}  // namespace quill
