// Pure checks and formatting of the HTTPS relay: what a method and a header
// may be, and the exact reply text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quill::relay {

// A non-empty token of HTTP (RFC 9110 tchar): valid as a method or a header name.
bool is_token(std::string_view s);

// A header value holds no control character other than the horizontal tab;
// anything else could split the request (header injection).
bool is_header_value(std::string_view s);

// The reply as compact JSON, `status` first, `body` second; the body must be
// valid UTF-8 and only the quote, the backslash and C0 controls are escaped.
std::string serialize_fetch_response(std::uint16_t status, std::string_view body);

}  // namespace quill::relay
