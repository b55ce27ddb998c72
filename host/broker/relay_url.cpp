#include "broker/relay_url.hpp"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace quill::relay {
namespace {

constexpr std::string_view kRelative = "relative URL without a base";
constexpr std::string_view kEmptyHost = "empty host";
constexpr std::string_view kDomainChar = "invalid domain character";
constexpr std::string_view kIdn = "invalid international domain name";
constexpr std::string_view kPort = "invalid port number";
constexpr std::string_view kIpv4 = "invalid IPv4 address";
constexpr std::string_view kIpv6 = "invalid IPv6 address";
constexpr std::string_view kTooLong = "URLs more than 4 GB are not supported";

// The client's parser refuses longer input outright.
constexpr std::size_t kMaxUrlBytes = 8'000'000;

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

bool is_special(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> kSpecial{"http", "https", "ws", "wss", "ftp", "file"};
  return std::find(kSpecial.begin(), kSpecial.end(), scheme) != kSpecial.end();
}

// Length of the scheme at the start of `s` (without the colon), or 0.
std::size_t scheme_length(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ':') return i;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// Browser-style clean-up before the client's parser sees the text: outer
// controls and blanks trimmed, tabs and line breaks dropped, and remaining
// control bytes and blanks percent-encoded (in a host they then fail as bad
// characters; in a path or query they stay encoded as a browser would send them).
std::string clean_input(std::string_view raw) {
  while (!raw.empty() && is_c0_or_space(static_cast<unsigned char>(raw.front()))) raw.remove_prefix(1);
  while (!raw.empty() && is_c0_or_space(static_cast<unsigned char>(raw.back()))) raw.remove_suffix(1);
  std::string out;
  out.reserve(raw.size());
  for (char ch : raw) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c <= 0x20 || c == 0x7F) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

// For special schemes a browser reads "\" as "/" before the query and takes
// any run of slashes after the colon as the start of the authority.
std::string normalise_special(const std::string& scheme, std::string_view rest) {
  std::string r(rest);
  const std::size_t end = std::min(r.find('?'), r.find('#'));
  std::replace(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(std::min(end, r.size())), '\\', '/');
  if (scheme == "file") return scheme + ":" + r;
  std::size_t slashes = 0;
  while (slashes < r.size() && r[slashes] == '/') ++slashes;
  return scheme + "://" + r.substr(slashes);
}

std::string curl_text(CURLU* h, CURLUPart part, unsigned flags = 0) {
  char* out = nullptr;
  if (curl_url_get(h, part, &out, flags) != CURLUE_OK || out == nullptr) return {};
  std::string s(out);
  curl_free(out);
  return s;
}

std::string_view describe(CURLUcode rc, bool special) {
  switch (rc) {
    case CURLUE_BAD_PORT_NUMBER:
      return kPort;
    case CURLUE_BAD_IPV6:
      return kIpv6;
    case CURLUE_NO_HOST:
      return special ? kEmptyHost : kDomainChar;
    case CURLUE_BAD_SCHEME:
    case CURLUE_NO_SCHEME:
      return kRelative;
    default:
      return kDomainChar;
  }
}

// A host whose last label is a number must be an IPv4 address; the client
// turns valid forms (0x7f.1, 2130706433) into dotted quads and keeps the rest
// as names, which a browser refuses.
bool is_numeric_label(std::string_view l) {
  if (l.empty()) return false;
  if (l.size() >= 2 && l[0] == '0' && (l[1] == 'x' || l[1] == 'X'))
    return std::all_of(l.begin() + 2, l.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  return std::all_of(l.begin(), l.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_dotted_quad(std::string_view h) {
  int parts = 0;
  std::size_t start = 0;
  while (start <= h.size()) {
    const std::size_t dot = std::min(h.find('.', start), h.size());
    const std::string_view part = h.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || !is_numeric_label(part) || (part.size() > 1 && part[0] == '0')) return false;
    if (std::atoi(std::string(part).c_str()) > 255) return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

// Lower-cased ASCII host, IDNs converted to punycode; or the fault.
std::variant<std::string, std::string_view> normalise_host(std::string_view host) {
  if (host.empty() || host.front() == '[') return lower_ascii(host);
  const bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string out;
  if (ascii) {
    out = lower_ascii(host);
  } else {
    char* converted = nullptr;
    const std::string in(host);
    if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(in.c_str()), reinterpret_cast<uint8_t**>(&converted),
                       IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK)
      return kIdn;
    out = lower_ascii(converted);
    idn2_free(converted);
  }
  std::string_view last = out;
  if (!last.empty() && last.back() == '.') last.remove_suffix(1);
  last = last.substr(last.rfind('.') == std::string_view::npos ? 0 : last.rfind('.') + 1);
  if (is_numeric_label(last) && !is_dotted_quad(out)) return kIpv4;
  return out;
}

std::string_view default_port(std::string_view scheme) {
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "ftp") return "21";
  return {};
}

// Fills the normalised parts of a URL the client has parsed.
UrlResult finish(CurlUrlHandle handle, std::string scheme) {
  ParsedUrl url;
  url.scheme = std::move(scheme);
  char* raw_host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &raw_host, 0) == CURLUE_OK && raw_host) {
    auto host = normalise_host(raw_host);
    curl_free(raw_host);
    if (auto* fault = std::get_if<std::string_view>(&host)) return std::string(*fault);
    url.host = std::get<std::string>(host);
    if (curl_url_set(handle.get(), CURLUPART_HOST, url.host.c_str(), 0) != CURLUE_OK) return std::string(kDomainChar);
  }
  url.port = curl_text(handle.get(), CURLUPART_PORT);
  if (url.port == default_port(url.scheme)) {
    curl_url_set(handle.get(), CURLUPART_PORT, nullptr, 0);
    url.port.clear();
  }
  url.text = curl_text(handle.get(), CURLUPART_URL);
  url.shown = url.text;
  if (!curl_text(handle.get(), CURLUPART_PASSWORD).empty()) {
    CurlUrlHandle copy(curl_url_dup(handle.get()));
    if (copy && curl_url_set(copy.get(), CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK)
      url.shown = curl_text(copy.get(), CURLUPART_URL);
  }
  url.handle = std::move(handle);
  return url;
}

}  // namespace

UrlResult parse_url(std::string_view raw) {
  const std::string cleaned = clean_input(raw);
  if (cleaned.size() > kMaxUrlBytes) return std::string(kTooLong);
  const std::size_t n = scheme_length(cleaned);
  if (n == 0) return std::string(kRelative);
  const std::string scheme = lower_ascii(std::string_view(cleaned).substr(0, n));
  const std::string_view rest = std::string_view(cleaned).substr(n + 1);
  const bool special = is_special(scheme);
  if (!special && !rest.starts_with("//")) {
    // Opaque URLs (mailto:, data:) have no host at all.
    ParsedUrl url;
    url.scheme = scheme;
    url.text = scheme + ":" + std::string(rest);
    url.shown = url.text;
    return url;
  }
  const std::string text = special ? normalise_special(scheme, rest) : scheme + ":" + std::string(rest);
  CurlUrlHandle handle(curl_url());
  if (!handle) return std::string(kDomainChar);
  const CURLUcode rc =
      curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE);
  if (rc != CURLUE_OK) return std::string(describe(rc, special));
  return finish(std::move(handle), scheme);
}

UrlResult resolve_url(const ParsedUrl& base, std::string_view location) {
  const std::string cleaned = clean_input(location);
  if (scheme_length(cleaned) != 0 || !base.handle) return parse_url(cleaned);
  // A relative reference: let the client join it to the base, then read the
  // result like any absolute URL so that it gets the same checks.
  CurlUrlHandle joined(curl_url_dup(base.handle.get()));
  if (!joined) return std::string(kDomainChar);
  std::string ref = cleaned;
  const std::size_t end = std::min(ref.find('?'), ref.find('#'));
  std::replace(ref.begin(), ref.begin() + static_cast<std::ptrdiff_t>(std::min(end, ref.size())), '\\', '/');
  const CURLUcode rc =
      curl_url_set(joined.get(), CURLUPART_URL, ref.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE);
  if (rc != CURLUE_OK) return std::string(describe(rc, is_special(base.scheme)));
  return parse_url(curl_text(joined.get(), CURLUPART_URL));
}

bool host_allowed(const ParsedUrl& url, std::string_view suffix) {
  return url.scheme == "https" && url.host.size() >= suffix.size() && url.host.ends_with(suffix);
}

std::string host_refusal(const ParsedUrl& url) { return "host not allowed: " + url.host; }

}  // namespace quill::relay
