/*
 * Tests the URL parser and the host rule against browser-style input. Allowed, refused and
 * unparsable tables run through one verdict helper. Direct tests then check serialisation, the
 * host read back from the client handle, and the joining of redirect locations. Because the
 * verdict parses first and applies the host rule only to a parsed URL, a parse fault takes the
 * place of a refusal.
 */
#include "broker/relay_url.hpp"

#include <gtest/gtest.h>

namespace quill::relay {
namespace {

// The leading dot is included, so a host equal to the bare domain fails the rule while any
// subdomain passes.
constexpr std::string_view kSuffix = ".tradelocker.com";

// What the relay makes of a URL before anything is sent: the refusal or
// parse fault, or "" when the call may go on.
std::string verdict(std::string_view text) {
  UrlResult r = parse_url(text);
  // Parse faults are returned unchanged, so the Unparsable table expects the parser's own texts.
  if (auto* fault = std::get_if<std::string>(&r)) return *fault;
  const auto& url = std::get<ParsedUrl>(r);
  // An empty string means the call may go on. A refusal names the normalised host, so the expected
  // texts are lower case, and they are empty for URLs that have no host.
  return host_allowed(url, kSuffix) ? "" : host_refusal(url);
}

struct RuleCase {
  std::string url;
  std::string expected;
};

class HostRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(HostRule, DecidesOnTheParsedHost) { EXPECT_EQ(verdict(GetParam().url), GetParam().expected); }

// Upper case, an explicit port, outer blanks and line breaks, a missing slash pair and a non-ASCII
// label all normalise to a host under the suffix.
INSTANTIATE_TEST_SUITE_P(Allowed, HostRule,
                         ::testing::Values(RuleCase{"https://demo.tradelocker.com/backend-api/auth/jwt/token", ""},
                                           RuleCase{"https://a.b.tradelocker.com/", ""},
                                           RuleCase{"HTTPS://Live.TradeLocker.COM/x", ""},       // parsing lower-cases
                                           RuleCase{"https://live.tradelocker.com:8443/x", ""},  // ports play no part
                                           RuleCase{"  https://live.tradelocker.com/\t\n ",
                                                    ""},                                  // outer blanks, tabs, breaks
                                           RuleCase{"https:live.tradelocker.com/x", ""},  // browser slash rules
                                           RuleCase{"https://b\xC3\xBC"
                                                    "cher.tradelocker.com/",
                                                    ""}));  // IDN -> punycode

// Refusals cover a wrong scheme, lookalike hosts, and a trailing dot, because the comparison is
// byte for byte. They also cover the suffix placed in the path, query, fragment or userinfo,
// loopback addresses, and hostless URLs. "localhost:8080" parses as scheme localhost with an
// opaque rest, so its host is empty.
INSTANTIATE_TEST_SUITE_P(
    Refused, HostRule,
    ::testing::Values(RuleCase{"https://tradelocker.com/", "host not allowed: tradelocker.com"},  // bare domain
                      RuleCase{"https://TRADELOCKER.COM/", "host not allowed: tradelocker.com"},
                      RuleCase{"http://live.tradelocker.com/", "host not allowed: live.tradelocker.com"},
                      RuleCase{"wss://live.tradelocker.com/", "host not allowed: live.tradelocker.com"},
                      RuleCase{"https://eviltradelocker.com/", "host not allowed: eviltradelocker.com"},
                      RuleCase{"https://live.tradelocker.com.evil.example/",
                               "host not allowed: live.tradelocker.com.evil.example"},
                      RuleCase{"https://live.tradelocker.com./", "host not allowed: live.tradelocker.com."},
                      RuleCase{"https://evil.example/.tradelocker.com", "host not allowed: evil.example"},
                      RuleCase{"https://evil.example?.tradelocker.com", "host not allowed: evil.example"},
                      RuleCase{"https://evil.example#.tradelocker.com", "host not allowed: evil.example"},
                      RuleCase{"https://live.tradelocker.com@evil.example/", "host not allowed: evil.example"},
                      RuleCase{"https://live.tradelocker.com:x@evil.example/", "host not allowed: evil.example"},
                      RuleCase{"https://127.0.0.1/", "host not allowed: 127.0.0.1"},
                      RuleCase{"https://[::1]/", "host not allowed: [::1]"},
                      RuleCase{"file:///etc/passwd", "host not allowed: "},  // no host at all
                      RuleCase{"mailto:x@live.tradelocker.com", "host not allowed: "},
                      RuleCase{"localhost:8080", "host not allowed: "}));  // a scheme, not a host

INSTANTIATE_TEST_SUITE_P(Unparsable, HostRule,
                         ::testing::Values(RuleCase{"", "relative URL without a base"},
                                           RuleCase{"/backend-api/trade/accounts", "relative URL without a base"},
                                           RuleCase{"live.tradelocker.com/x", "relative URL without a base"},
                                           RuleCase{"https://", "empty host"},
                                           RuleCase{"https://live tradelocker.com/", "invalid domain character"},
                                           RuleCase{"https://live%2F.tradelocker.com/", "invalid domain character"},
                                           RuleCase{"https://li\x01ve.tradelocker.com/", "invalid domain character"},
                                           RuleCase{"https://live.tradelocker.com:99999/", "invalid port number"},
                                           RuleCase{"https://live.tradelocker.com:44a/", "invalid port number"},
                                           RuleCase{"https://[::1/", "invalid IPv6 address"},
                                           RuleCase{"https://1.2.3.256/", "invalid IPv4 address"},
                                           RuleCase{"https://\xEF\xBF\xBD.tradelocker.com/",
                                                    "invalid international domain name"},
                                           RuleCase{"https://live.tradelocker.com/" + std::string(8'000'000, 'a'),
                                                    "URLs more than 4 GB are not supported"}));

// The handle checked is the handle the client connects with, so the host it reports is the one reached.
TEST(ParseUrl, BackslashIsASlashSoTheUserinfoTrickStaysOnTheAllowedHost) {
  // The backslash becomes a slash before the client parses, so "@evil.example" lands in the path
  // and the host stays under the suffix.
  auto r = parse_url("https://live.tradelocker.com\\@evil.example/");
  ASSERT_TRUE(std::holds_alternative<ParsedUrl>(r));
  const auto& url = std::get<ParsedUrl>(r);
  EXPECT_EQ(url.host, "live.tradelocker.com");
  EXPECT_EQ(url.text, "https://live.tradelocker.com/@evil.example/");
  char* connected = nullptr;
  // The host is read back from the handle itself, the object the HTTP client is given, rather than
  // from the host field.
  ASSERT_EQ(curl_url_get(url.handle.get(), CURLUPART_HOST, &connected, 0), CURLUE_OK);
  EXPECT_STREQ(connected, "live.tradelocker.com");
  curl_free(connected);
}

// Port 443 is dropped from both the text and the port field, while 8443 is kept. Blanks in the
// path and query are percent-encoded, the host is lower-cased and the path keeps its case.
TEST(ParseUrl, SerialisesWithLowerCaseHostAndWithoutTheDefaultPort) {
  const struct {
    std::string in, text, port;
  } cases[] = {
      {"HTTPS://Live.TradeLocker.com:443/a/B?q=1#f", "https://live.tradelocker.com/a/B?q=1#f", ""},
      {"https://live.tradelocker.com", "https://live.tradelocker.com/", ""},
      {"https://live.tradelocker.com:8443/x", "https://live.tradelocker.com:8443/x", "8443"},
      {"https://live.tradelocker.com/a b?c d", "https://live.tradelocker.com/a%20b?c%20d", ""},
      {"https://b\xC3\xBC"
       "cher.tradelocker.com/",
       "https://xn--bcher-kva.tradelocker.com/", ""},
  };
  // ASSERT ends the whole test at the first parse fault and prints the parser's text for it.
  for (const auto& c : cases) {
    auto r = parse_url(c.in);
    ASSERT_TRUE(std::holds_alternative<ParsedUrl>(r)) << c.in << ": " << std::get<std::string>(r);
    EXPECT_EQ(std::get<ParsedUrl>(r).text, c.text) << c.in;
    EXPECT_EQ(std::get<ParsedUrl>(r).port, c.port) << c.in;
  }
}

TEST(ResolveUrl, JoinsRelativeLocationsAndChecksTheResultLikeAnyUrl) {
  // The base has path /a/b and query x=1. "c" replaces the last segment, "/root" the path, and
  // "?y=2" the query.
  auto base = std::get<ParsedUrl>(parse_url("https://live.tradelocker.com/a/b?x=1"));
  const struct {
    std::string location, expected;
  } cases[] = {
      {"c", "https://live.tradelocker.com/a/c"},
      {"/root", "https://live.tradelocker.com/root"},
      {"?y=2", "https://live.tradelocker.com/a/b?y=2"},
      {"//demo.tradelocker.com/z", "https://demo.tradelocker.com/z"},
      {"\\\\evil.example/z", "https://evil.example/z"},
      {"https://DEMO.tradelocker.com:443/", "https://demo.tradelocker.com/"},
      {"http://live.tradelocker.com/", "http://live.tradelocker.com/"},
  };
  // resolve_url applies no host rule, so the scheme-relative, backslash and http cases all parse.
  // For example, "\\evil.example/z" has its backslashes made slashes before the join, so it joins
  // as //evil.example/z and lands on evil.example.
  for (const auto& c : cases) {
    auto r = resolve_url(base, c.location);
    ASSERT_TRUE(std::holds_alternative<ParsedUrl>(r)) << c.location << ": " << std::get<std::string>(r);
    EXPECT_EQ(std::get<ParsedUrl>(r).text, c.expected) << c.location;
  }
}

}  // namespace
}  // namespace quill::relay
