#include "shell/compress.hpp"

#include <libdeflate.h>

#include <memory>

namespace quill {

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

std::optional<std::string> deflate_bytes(std::string_view bytes) {
  // Level 1: the reply must not wait longer for the compressor than it saves on the way.
  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) return std::nullopt;
  // An output buffer of the largest size worth sending: libdeflate gives up (0) when
  // the result does not fit. Left uninitialised: only the pages written are touched.
  const std::size_t limit = bytes.size() - bytes.size() / 8;
  const std::unique_ptr<char[]> out(new char[limit]);
  const std::size_t n = libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(), out.get(), limit);
  if (n == 0) return std::nullopt;
  return std::string(out.get(), n);
}

std::optional<std::string> inflate_bytes(std::string_view compressed, std::size_t size) {
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return std::nullopt;
  std::string out(size, '\0');
  std::size_t in_used = 0, out_used = 0;
  const libdeflate_result r = libdeflate_zlib_decompress_ex(decompressor.get(), compressed.data(), compressed.size(),
                                                            out.data(), size, &in_used, &out_used);
  if (r != LIBDEFLATE_SUCCESS || in_used != compressed.size() || out_used != size) return std::nullopt;
  return out;
}

}  // namespace quill
