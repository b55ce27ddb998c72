#include "shell/assets.hpp"

#include <array>
#include <utility>

#include "shell/text.hpp"

namespace quill {

std::string asset_path(std::string_view path_and_query) {
  std::string_view path = path_and_query.substr(0, path_and_query.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = to_valid_utf8(percent_decode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

const EmbeddedFile* resolve_asset(const EmbeddedFileTable& table, std::string_view path_and_query) {
  const std::string key = "/" + asset_path(path_and_query);
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"})
    if (const EmbeddedFile* hit = table.find(candidate)) return hit;
  return table.find("/index.html");
}

std::string content_type_for(std::string_view key, std::string_view bytes) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> signatures{{
      {"wOF2", "application/font-woff"},
      {"wOFF", "application/font-woff"},
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"GIF8", "image/gif"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {std::string_view("\0\0\1\0", 4), "image/x-icon"},
  }};
  for (const auto& [magic, type] : signatures)
    if (bytes.substr(0, magic.size()) == magic) return std::string(type);

  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> extensions{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".txt", "text/plain"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".webp", "image/webp"},
      {".woff2", "application/font-woff"},
      {".woff", "application/font-woff"},
  }};
  for (const auto& [ext, type] : extensions)
    if (key.size() >= ext.size() && key.substr(key.size() - ext.size()) == ext) return std::string(type);
  return "application/octet-stream";
}

}  // namespace quill
