/*
 * Sends one HTTPS request through libcurl for the page, following redirects by hand so that each
 * hop's host is checked against the allowed suffix before it is contacted. fetch first refuses a
 * bad URL, host, method or header, then loops: it builds the current Hop's header list, resets and
 * configures one easy handle, and performs it with whatever time is left before a deadline shared
 * by every hop. Exchange's callbacks collect the status, the Location and a capped body. A
 * redirect with a usable Location makes follow rewrite the Hop, and the loop runs again against
 * the new URL; otherwise the status and the body, decoded lossily, are the answer, and every
 * failure comes back as text.
 */
#include "broker/http_relay.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>

#include "broker/relay_rules.hpp"
#include "broker/relay_url.hpp"
#include "broker/send_failure.hpp"
#include "shell/utf8.hpp"

namespace quill::relay {
namespace {

using Clock = std::chrono::steady_clock;

// Ten redirects are followed; the eleventh redirect answer is returned as an error.
constexpr int kMaxRedirects = 10;
constexpr std::string_view kBuilderError = "builder error";
constexpr std::string_view kBodyError = "error decoding response body";

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// call_once lets concurrent first fetches run libcurl's global setup just once.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// On failure the list is left as it was and still owned. release comes before reset so the
// unique_ptr does not free the old head, which lives on inside grown.
bool append(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return false;
  list.release();
  list.reset(grown);
  return true;
}

// ASCII-only lowercasing, enough to compare header names; other bytes pass through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// What one exchange brought back, filled by the client's callbacks.
struct Exchange {
  std::size_t body_cap = 0;
  std::string body;
  bool over_cap = false;
  bool head_done = false;  // a final (non-1xx) head has arrived
  long status = 0;
  std::optional<std::string> location;

  static size_t on_body(char* data, size_t size, size_t count, void* self) {
    auto* ex = static_cast<Exchange*>(self);
    const size_t n = size * count;
    // With a cap of 1000, 900 bytes already held and a 200-byte chunk, the total of 1100 exceeds
    // the cap, so the chunk is dropped and over_cap is set.
    if (ex->body.size() + n > ex->body_cap) {
      ex->over_cap = true;
      return 0;  // aborts the transfer
    }
    ex->body.append(data, n);
    return n;
  }

  // libcurl calls this once per header line, including the lines of interim 1xx heads.
  static size_t on_header(char* data, size_t size, size_t count, void* self) {
    auto* ex = static_cast<Exchange*>(self);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      const auto sp = line.find(' ');
      // The three characters after the first space are the code, so "HTTP/1.1 302 Found" gives
      // 302; a status line with no space gives 0. A new status line also clears any Location from
      // an earlier head.
      ex->status = sp == std::string_view::npos ? 0 : std::atol(std::string(line.substr(sp + 1, 3)).c_str());
      ex->location.reset();
    } else if (line == "\r\n" || line == "\n") {
      // A blank line ends a head; only a final status of 200 or more marks head_done, so a 100
      // Continue head does not.
      if (ex->status >= 200) ex->head_done = true;
    } else if (lower(line.substr(0, std::min<size_t>(line.size(), 9))) == "location:") {
      std::string_view v = line.substr(9);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
      ex->location = std::string(v);
    }
    return n;
  }
};

// The request as it stands at one hop of a redirect chain.
struct Hop {
  // The current method, headers and optional body; follow changes them between hops.
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
};

std::optional<HeaderList> header_list(const Hop& hop) {
  HeaderList list;
  for (const auto& [name, value] : hop.headers) {
    // "Name;" is the client's way to send a header with an empty value.
    if (!append(list, value.empty() ? name + ";" : name + ": " + value)) return std::nullopt;
  }
  // Content-Type: application/json is added whenever there is a body, in addition to any headers
  // the caller gave.
  if (hop.body && !append(list, "Content-Type: application/json")) return std::nullopt;
  // No "Expect: 100-continue" for larger bodies: send them straight away.
  if (!append(list, "Expect:")) return std::nullopt;
  return list;
}

bool configure(CURL* c, const ParsedUrl& url, const Hop& hop, curl_slist* headers, Exchange& ex,
               const RelaySettings& settings, long timeout_ms, curl_slist* connect_to, char* error_buffer) {
  bool ok = true;
  // ok short-circuits, so after the first option that fails, no further option is set and
  // configure returns false.
  const auto set = [&](CURLoption opt, auto value) { ok = ok && curl_easy_setopt(c, opt, value) == CURLE_OK; };
  set(CURLOPT_CURLU, url.handle.get());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_ERRORBUFFER, error_buffer);
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);  // every hop is checked here, not by the client
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_CAINFO, settings.ca_file.c_str());
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_TIMEOUT_MS, timeout_ms);
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_WRITEFUNCTION, &Exchange::on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&ex));
  set(CURLOPT_HEADERFUNCTION, &Exchange::on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&ex));
  // The connect-to entry sends the connection somewhere other than the URL's host, and proxies are
  // turned off for that request.
  if (connect_to) {
    set(CURLOPT_CONNECT_TO, connect_to);
    set(CURLOPT_NOPROXY, "*");
  }
  // HEAD sends no body; a body goes out with the caller's verb; a bodiless GET is a plain GET; any
  // other bodiless verb is sent as a custom request.
  if (hop.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (hop.body) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
    set(CURLOPT_POSTFIELDS, hop.body->data());
    set(CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  } else if (hop.method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  }
  return ok;
}

// Body headers are dropped when a redirect turns the request into a GET; names are compared in
// lowercase, because follow lowercases them first.
constexpr std::array<std::string_view, 4> kBodyHeaders{"content-type", "content-length", "content-encoding",
                                                       "transfer-encoding"};
// Credential headers are dropped when a redirect leaves the original host or port.
constexpr std::array<std::string_view, 5> kSensitive{"authorization", "cookie", "cookie2", "proxy-authorization",
                                                     "www-authenticate"};

// Only these five codes are redirects; a 304 or 300 is returned as the answer.
bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// How the request changes when it follows a redirect: 303 (and 301/302 after
// a POST) turn into a bodiless GET; leaving the host or port drops credentials.
void follow(Hop& hop, long status, const ParsedUrl& from, const ParsedUrl& to) {
  // A POST that gets a 302 becomes a bodiless GET and loses Content-Type and Content-Length; a
  // HEAD that gets a 303 stays a HEAD; a PUT that gets a 302 keeps its verb and body.
  const bool to_get =
      (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
  const bool other_origin = from.host != to.host || from.port != to.port;
  std::erase_if(hop.headers, [&](const auto& h) {
    const std::string name = lower(h.first);
    const auto in = [&](const auto& set) { return std::find(set.begin(), set.end(), name) != set.end(); };
    return (to_get && in(kBodyHeaders)) || (other_origin && in(kSensitive));
  });
  if (to_get) {
    hop.method = "GET";
    hop.body.reset();
  }
}

// The failure of a send that got no answer: its cause in words, curl's account of it after.
std::string send_failure(CURL* c, CURLcode rc, const ParsedUrl& url, const char* error_buffer) {
  long os_errno = 0;
  curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &os_errno);
  const bool resolve_or_connect =
      rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_CONNECT;
  // The machine-wide network check runs only after a resolve or connect failure; for every other
  // code, true is passed in its place.
  const SendFailure cause = classify_send_failure(rc, os_errno, !resolve_or_connect || machine_has_network());
  // The error buffer fetch zeroed is empty only if curl wrote nothing, in which case the generic
  // text for the code is used.
  const std::string_view detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
  return send_failure_text(url.shown, cause, detail);
}

}  // namespace

// Failure texts reach the user, so they name the URL without its password.
FetchResult fetch(const FetchRequest& request, const RelaySettings& settings) {
  // The URL, host, method and header checks all come before any libcurl call, so a refused request
  // never reaches the network.
  UrlResult parsed = parse_url(request.url);
  if (auto* fault = std::get_if<std::string>(&parsed)) return *fault;
  ParsedUrl url = std::move(std::get<ParsedUrl>(parsed));
  if (!host_allowed(url, settings.allowed_host_suffix)) return host_refusal(url);
  if (!is_token(request.method)) return std::string("invalid HTTP method");
  for (const auto& [name, value] : request.headers)
    if (!is_token(name) || !is_header_value(value)) return std::string(kBuilderError);

  global_init_once();
  EasyHandle easy(curl_easy_init());
  if (!easy) return std::string(kBuilderError);
  HeaderList connect_to;
  if (!settings.connect_to.empty() && !append(connect_to, settings.connect_to)) return std::string(kBuilderError);

  // The hop starts as a copy of the request, so redirects can rewrite it without touching the
  // caller's request.
  Hop hop{request.method, request.headers, request.body};
  // One deadline covers the whole chain: with 30 s allowed and a first hop taking 12 s, the second
  // hop is given about 18000 ms.
  const auto deadline = Clock::now() + settings.deadline;
  for (int redirects = 0;; ++redirects) {
    auto headers = header_list(hop);
    if (!headers) return std::string(kBuilderError);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // With no time left, the request fails as timed out without being sent.
    if (left <= 0) return send_failure_text(url.shown, SendFailure::timed_out, {});
    Exchange ex;
    char error_buffer[CURL_ERROR_SIZE] = {};
    ex.body_cap = settings.body_cap;
    // Resetting clears every option from the previous hop; configure then sets all of them again.
    curl_easy_reset(easy.get());
    if (!configure(easy.get(), url, hop, headers->get(), ex, settings, static_cast<long>(left), connect_to.get(),
                   error_buffer))
      return std::string(kBuilderError);
    const CURLcode rc = curl_easy_perform(easy.get());
    if (rc != CURLE_OK) {
      // Once a final head has arrived, or the cap has stopped the body, the failure is reported as
      // a body decoding error rather than a send failure.
      if (ex.head_done || ex.over_cap) return std::string(kBodyError);
      return send_failure(easy.get(), rc, url, error_buffer);
    }
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // A redirect status without a Location header is returned as the answer.
    if (is_redirect(status) && ex.location) {
      UrlResult next = resolve_url(url, *ex.location);
      // A Location that does not parse is no redirect: the 3xx is the answer.
      if (auto* target = std::get_if<ParsedUrl>(&next)) {
        // redirects counts the hops already followed, so the eleventh redirect answer, when the
        // count reaches 10, fails here.
        if (redirects == kMaxRedirects) return "error following redirect for url (" + url.shown + ")";
        if (!host_allowed(*target, settings.allowed_host_suffix)) return host_refusal(*target);
        // follow compares the old URL with the target, so it must run before url is replaced;
        // after that, later failures and relative Locations use the new URL.
        follow(hop, status, url, *target);
        url = std::move(*target);
        continue;
      }
    }
    // The status is narrowed to 16 bits, and the body is decoded lossily so the reply is always
    // text.
    return FetchResponse{static_cast<std::uint16_t>(status), utf8::decode_lossy(ex.body)};
  }
}

}  // namespace quill::relay
