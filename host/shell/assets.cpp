/*
 * Maps a request URL to an embedded file: asset_path gives a decoded lookup path, resolve_asset
 * tries it against the table in a fixed order, and content_type_for leaves the type to the mime
 * rules.
 */
#include "shell/assets.hpp"

#include "shell/mime.hpp"
#include "shell/text.hpp"

namespace quill {

std::string asset_path(std::string_view path_and_query) {
  std::string_view path = path_and_query.substr(0, path_and_query.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = to_valid_utf8(percent_decode(path));
  // Tested before the leading slash goes, so "/" and "" both become index.html.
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
  return std::string(mime::type_for(key, bytes));
}

}  // namespace quill
