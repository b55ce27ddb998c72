// Compression of large bridge replies. WebKit reads a custom-scheme response in
// small pieces, each a turn of the main loop and a message to the web process, so
// a reply costs time by its size; journal text shrinks about tenfold at the
// fastest level, and the page inflates it with its own DecompressionStream.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

// Replies smaller than this go as they are: a few pieces cost less than compressing.
inline constexpr std::size_t kCompressFrom = 64 * 1024;

// The bytes in the zlib format (what the page's "deflate" decoder reads), at the
// fastest level; nullopt when they would not shrink to at most 7/8 of their size,
// as with images and other already compressed files.
std::optional<std::string> deflate_bytes(std::string_view bytes);

// The reverse, for tests: nullopt when the input is not a whole zlib stream of
// exactly `size` bytes.
std::optional<std::string> inflate_bytes(std::string_view compressed, std::size_t size);

}  // namespace quill
