// Parsing and checking the URLs the HTTPS relay may request. The parsed
// handle is the very object the HTTP client is given, so the host that is
// checked is the host that is connected to.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace quill::relay {

struct CurlUrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct ParsedUrl {
  CurlUrlHandle handle;  // null only for URLs without an authority (mailto:…)
  std::string scheme;    // lower case
  std::string host;      // lower-case ASCII (IDNs in punycode); empty when none
  std::string port;      // explicit non-default port, else empty
  std::string text;      // the serialised URL, default port dropped
  std::string shown;     // `text` without a password, for failure texts
};

// The parsed URL, or the parser's description of the fault.
using UrlResult = std::variant<ParsedUrl, std::string>;

// Parses an absolute URL the way a browser would read it (WHATWG-style
// clean-up first), normalising scheme and host to lower case.
UrlResult parse_url(std::string_view text);

// Resolves a redirect's Location against the URL that was requested.
UrlResult resolve_url(const ParsedUrl& base, std::string_view location);

// The relay's one destination rule: https, and a host under `suffix` (a
// domain with its leading dot), compared byte for byte.
bool host_allowed(const ParsedUrl& url, std::string_view suffix);

// "host not allowed: <host>", the refusal for any URL that fails the rule.
std::string host_refusal(const ParsedUrl& url);

}  // namespace quill::relay
