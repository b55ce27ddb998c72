// The asset protocol's rules: which embedded file answers a request URL, and
// with which content type.
#pragma once

#include <string>
#include <string_view>

#include "shell/embedded_files.hpp"

namespace quill {

// The lookup path of a request: the part after the origin up to the first "?" or
// "#", one trailing "/" dropped, percent-escapes decoded (invalid UTF-8 becomes
// U+FFFD), empty meaning "index.html", a leading "/" dropped.
std::string asset_path(std::string_view path_and_query);

// The entry that answers the path: the path itself, "<path>.html",
// "<path>/index.html", then "index.html". Null only when the table lacks index.html.
const EmbeddedFile* resolve_asset(const EmbeddedFileTable& table, std::string_view path_and_query);

// The content type from the file's signature where one is known, else its extension.
std::string content_type_for(std::string_view key, std::string_view bytes);

}  // namespace quill
