// The host's one table of content types: what the asset protocol sends for an
// embedded file, which files the build compresses as fonts, and the types of the
// bridge's own replies.
#pragma once

#include <string_view>

namespace quill::mime {

inline constexpr std::string_view kBytes = "application/octet-stream";
inline constexpr std::string_view kJson = "application/json";
inline constexpr std::string_view kText = "text/plain";
// Both font formats go out under the one type the web view has always been sent.
inline constexpr std::string_view kFont = "application/font-woff";

// The type a file's leading bytes announce; empty when no known signature matches.
std::string_view type_from_signature(std::string_view bytes);

// The type a name's extension announces (exact, lower-case extensions); empty when unknown.
std::string_view type_from_extension(std::string_view name);

// Signature first, then extension, else kBytes.
std::string_view type_for(std::string_view name, std::string_view bytes);

// Whether the name is a font file by its extension.
bool is_font_name(std::string_view name);

}  // namespace quill::mime
