/*
 * Picks a content type by matching leading bytes against the signature table, then the name's end
 * against the extension table, with the first match winning in each. Anything unknown is sent as
 * octet-stream.
 */
#include "shell/mime.hpp"

#include <array>
#include <utility>

namespace quill::mime {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

// The last signature contains null bytes, so it is built with an explicit length; built from the
// literal alone its length would be 0, and starts_with would then match every input.
constexpr std::array<Row, 6> kSignatures{{
    {"wOF2", kFont},
    {"wOFF", kFont},
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"GIF8", "image/gif"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {std::string_view("\0\0\1\0", 4), "image/x-icon"},
}};

constexpr std::array<Row, 10> kExtensions{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".txt", kText},
    {".json", kJson},
    {".svg", "image/svg+xml"},
    {".webp", "image/webp"},
    {".woff2", kFont},
    {".woff", kFont},
}};

}  // namespace

std::string_view type_from_signature(std::string_view bytes) {
  for (const auto& [magic, type] : kSignatures)
    if (bytes.starts_with(magic)) return type;
  return {};
}

std::string_view type_from_extension(std::string_view name) {
  for (const auto& [ext, type] : kExtensions)
    if (name.ends_with(ext)) return type;
  return {};
}

std::string_view type_for(std::string_view name, std::string_view bytes) {
  if (std::string_view type = type_from_signature(bytes); !type.empty()) return type;
  if (std::string_view type = type_from_extension(name); !type.empty()) return type;
  return kBytes;
}

// Decided by extension alone, so a font stored under another name is not counted as one.
bool is_font_name(std::string_view name) { return type_from_extension(name) == kFont; }

}  // namespace quill::mime
