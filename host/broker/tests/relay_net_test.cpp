// The relay against a real loopback HTTPS server (run_relay_tests.sh starts it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "broker/broker_commands.hpp"
#include "broker/test_hooks.hpp"

namespace quill {
namespace {

using nlohmann::json;

struct Reply {
  bool ok = false;
  json value;
  std::string error;
};

Reply fetch(json args) {
  CommandRequest req{"http_fetch", std::move(args), std::nullopt, {}};
  try {
    CommandReply r = http_fetch(req);
    if (!r.ok()) return {false, nullptr, *r.error};
    return {true, r.json_value(), {}};
  } catch (const InvalidArgs& e) {
    return {false, nullptr, e.what()};
  }
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

class Relay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::override_relay({".relay-test.test", env("RELAY_TEST_CA"), "::127.0.0.1:"}); }
  static void TearDownTestSuite() { testing::clear_relay_overrides(); }

  void SetUp() override {
    if (env("RELAY_TEST_PORT").empty()) GTEST_SKIP() << "run through run_relay_tests.sh";
  }

  static std::string base(const std::string& host = "api.relay-test.test") {
    return "https://" + host + ":" + env("RELAY_TEST_PORT");
  }
  static json get(const std::string& url, json headers = json::object()) {
    return {{"method", "GET"}, {"url", url}, {"headers", std::move(headers)}, {"body", nullptr}};
  }
  // The server's record of the request it received at /echo.
  static json echoed(const Reply& r) {
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok) return json::object();
    EXPECT_EQ(r.value.at("status"), 200);
    return json::parse(r.value.at("body").get<std::string>());
  }
  // Header values the server saw under `name` (any case), in arrival order.
  static std::vector<std::string> header_values(const json& echo, const std::string& name) {
    std::vector<std::string> out;
    const auto& raw = echo.at("rawHeaders");
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
      std::string n = raw[i];
      for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (n == name) out.push_back(raw[i + 1]);
    }
    return out;
  }
  static int requests_seen() {
    Reply r = fetch(get(base() + "/count"));
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? std::stoi(r.value.at("body").get<std::string>()) : -1;
  }
};

TEST_F(Relay, PostSendsJsonBodyAndTheClientAddsOnlyAccept) {
  Reply r = fetch({{"method", "POST"},
                   {"url", base() + "/echo?x=1"},
                   {"headers", json::object()},
                   {"body", R"({"email":"a@b.c"})"}});
  json e = echoed(r);
  EXPECT_EQ(e["method"], "POST");
  EXPECT_EQ(e["path"], "/echo?x=1");
  EXPECT_EQ(e["host"], "api.relay-test.test:" + env("RELAY_TEST_PORT"));
  EXPECT_EQ(e["body"], R"({"email":"a@b.c"})");
  EXPECT_EQ(header_values(e, "content-type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(header_values(e, "accept"), std::vector<std::string>{"*/*"});
  for (const char* absent : {"user-agent", "accept-encoding", "expect", "cookie"})
    EXPECT_TRUE(header_values(e, absent).empty()) << absent;
  // The reply object has exactly the two members.
  EXPECT_EQ(r.value.size(), 2u);
  EXPECT_TRUE(r.value.at("status").is_number_unsigned());
}

TEST_F(Relay, BodyRulesDependOnlyOnTheBodyNotTheMethod) {
  const struct {
    std::string method;
    json body;
    std::vector<std::string> content_type;
    bool has_body;
    std::string received;
  } cases[] = {
      {"POST", "", {"application/json"}, true, ""},  // empty text still is a body
      {"POST", nullptr, {}, false, ""},              // null: neither header nor body
      {"GET", "{\"q\":1}", {"application/json"}, true, "{\"q\":1}"},
      {"PUT", "caf\xC3\xA9", {"application/json"}, true, "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    json e =
        echoed(fetch({{"method", c.method}, {"url", base() + "/echo"}, {"headers", json::object()}, {"body", c.body}}));
    EXPECT_EQ(e["method"], c.method);
    EXPECT_EQ(header_values(e, "content-type"), c.content_type) << c.method << " " << c.body;
    EXPECT_EQ(e["hasBody"], c.has_body) << c.method << " " << c.body;
    EXPECT_EQ(e["body"], c.received);
  }
  // An absent body counts as null.
  json e = echoed(fetch({{"method", "POST"}, {"url", base() + "/echo"}, {"headers", json::object()}}));
  EXPECT_TRUE(header_values(e, "content-type").empty());
}

TEST_F(Relay, CallerHeadersAreAddedBesideEachOtherNeverReplaced) {
  json e = echoed(fetch({{"method", "POST"},
                         {"url", base() + "/echo"},
                         {"headers",
                          {{"Content-Type", "text/plain"},
                           {"X-Dup", "upper"},
                           {"x-dup", "lower"},
                           {"accNum", "7"},
                           {"Accept", "application/json"},
                           {"X-Empty", ""},
                           {"Authorization", "Bearer t\tok"}}},
                         {"body", "{}"}}));
  EXPECT_EQ(header_values(e, "content-type"), (std::vector<std::string>{"text/plain", "application/json"}));
  auto dup = header_values(e, "x-dup");
  std::sort(dup.begin(), dup.end());
  EXPECT_EQ(dup, (std::vector<std::string>{"lower", "upper"}));
  EXPECT_EQ(header_values(e, "accnum"), std::vector<std::string>{"7"});
  EXPECT_EQ(header_values(e, "accept"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(header_values(e, "x-empty"), std::vector<std::string>{""});
  EXPECT_EQ(header_values(e, "authorization"), std::vector<std::string>{"Bearer t\tok"});
}

TEST_F(Relay, BadHeadersFailAsBuilderErrorBeforeAnythingIsSent) {
  const int before = requests_seen();
  for (const json& headers :
       {json{{"X-A", "line\nbreak"}}, json{{"X-A", "a\r\nX-Injected: 1"}}, json{{"X-A", std::string("nul\0", 4)}},
        json{{"Bad Name", "v"}}, json{{"", "v"}}, json{{"X:y", "v"}}}) {
    Reply r = fetch(get(base() + "/echo", headers));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "builder error") << headers.dump();
  }
  EXPECT_EQ(requests_seen(), before + 1);  // only the count request itself arrived
}

TEST_F(Relay, MethodIsSentExactlyAsWrittenAndMustBeAToken) {
  // The test server's parser knows only upper-case methods: its 400 shows "get" went out unchanged.
  Reply lower = fetch({{"method", "get"}, {"url", base() + "/echo"}, {"headers", json::object()}});
  ASSERT_TRUE(lower.ok) << lower.error;
  EXPECT_EQ(lower.value.at("status"), 400);
  EXPECT_EQ(echoed(fetch({{"method", "PATCH"}, {"url", base() + "/echo"}, {"headers", json::object()}}))["method"],
            "PATCH");
  for (const char* bad : {"", "GE T", "GET\r\n", "P(ST"}) {
    Reply r = fetch({{"method", bad}, {"url", base() + "/echo"}, {"headers", json::object()}});
    EXPECT_EQ(r.error, "invalid HTTP method") << bad;
  }
  // The host rule comes first.
  EXPECT_EQ(fetch({{"method", ""}, {"url", "https://evil.example/"}, {"headers", json::object()}}).error,
            "host not allowed: evil.example");
}

TEST_F(Relay, HostRuleUsesTheConfiguredDomain) {
  const std::string port = env("RELAY_TEST_PORT");
  const struct {
    std::string url, error;
  } cases[] = {
      {"https://relay-test.test:" + port + "/echo", "host not allowed: relay-test.test"},
      {"http://api.relay-test.test:" + port + "/echo", "host not allowed: api.relay-test.test"},
      {"https://evilrelay-test.test:" + port + "/echo", "host not allowed: evilrelay-test.test"},
      {"https://api.relay-test.test.evil.example:" + port + "/", "host not allowed: api.relay-test.test.evil.example"},
      {"https://api.relay-test.test:" + port + "@evil.example:" + port + "/", "host not allowed: evil.example"},
      {"https://", "empty host"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch(get(c.url)).error, c.error) << c.url;
  EXPECT_TRUE(fetch(get("HTTPS://API.Relay-Test.TEST:" + port + "/echo")).ok);
}

TEST_F(Relay, EveryStatusIsAnAnswerWithItsBody) {
  const struct {
    std::string method, path;
    int status;
    std::string body;
  } cases[] = {
      {"GET", "/status/401", 401, "status 401"},
      {"GET", "/status/404", 404, "status 404"},
      {"POST", "/status/500", 500, "status 500"},
      {"GET", "/status/204", 204, ""},
      {"HEAD", "/echo", 200, ""},
      {"GET", "/status/304", 304, ""},
  };
  for (const auto& c : cases) {
    Reply r = fetch({{"method", c.method}, {"url", base() + c.path}, {"headers", json::object()}});
    ASSERT_TRUE(r.ok) << c.path << ": " << r.error;
    EXPECT_EQ(r.value, (json{{"status", c.status}, {"body", c.body}})) << c.path;
  }
}

TEST_F(Relay, BodyIsDecodedAsUtf8WithReplacementAndBomKept) {
  const struct {
    std::string hex, text;
  } cases[] = {
      {"6361666580", "cafe\xEF\xBF\xBD"},  // stray continuation byte
      {"c0af41",
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "A"},                             // overlong form
      {"efbbbf7b7d", "\xEF\xBB\xBF{}"},  // BOM stays as a character
      {"e282ac", "\xE2\x82\xAC"},        // valid text untouched
      {"00ff", std::string("\0", 1) + "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    Reply r = fetch(get(base() + "/bytes/" + c.hex));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.at("body"), c.text) << c.hex;
  }
}

TEST_F(Relay, RedirectsWithinTheDomainAreFollowedUpToTen) {
  json e = echoed(fetch(get(base() + "/redirect/10")));
  EXPECT_EQ(e["path"], "/echo");
  Reply r = fetch(get(base() + "/redirect/11"));
  EXPECT_EQ(r.error, "error following redirect for url (" + base() + "/redirect/1)");
  // A Location that does not parse is no redirect: the 3xx itself is the answer.
  Reply bad = fetch(get(base() + "/redirect/1?to=https://%5Bbad"));
  ASSERT_TRUE(bad.ok) << bad.error;
  EXPECT_EQ(bad.value, (json{{"status", 302}, {"body", "moved"}}));
}

TEST_F(Relay, RedirectOffTheDomainOrToPlainHttpFailsLikeAFirstRequest) {
  const std::string port = env("RELAY_TEST_PORT");
  const struct {
    std::string to, error;
  } cases[] = {
      {"https://evil.example:" + port + "/echo", "host not allowed: evil.example"},
      {"http://api.relay-test.test:" + port + "/echo", "host not allowed: api.relay-test.test"},
      {"https://relay-test.test:" + port + "/echo", "host not allowed: relay-test.test"},
      {"//evil.example:" + port + "/echo", "host not allowed: evil.example"},
      {"https://127.0.0.1:" + port + "/echo", "host not allowed: 127.0.0.1"},
  };
  for (const auto& c : cases) {
    const int before = requests_seen();
    json headers = {{"Authorization", "Bearer secret-token"}};
    Reply r = fetch({{"method", "POST"},
                     {"url", base() + "/redirect/3?code=307&to=" + c.to},
                     {"headers", headers},
                     {"body", "{\"password\":\"hunter2\"}"}});
    EXPECT_EQ(r.error, c.error) << c.to;
    EXPECT_EQ(requests_seen(), before + 1 + 3) << c.to;  // the count request and the three hops on the domain
  }
}

TEST_F(Relay, RedirectToAnotherAllowedHostDropsCredentials) {
  const std::string port = env("RELAY_TEST_PORT");
  json headers = {{"Authorization", "Bearer t"}, {"Cookie", "c=1"}, {"accNum", "3"}};
  json same = echoed(fetch(get(base() + "/redirect/1", headers)));
  EXPECT_EQ(header_values(same, "authorization"), std::vector<std::string>{"Bearer t"});
  json other = echoed(fetch(get(base() + "/redirect/1?to=https://other.relay-test.test:" + port + "/echo", headers)));
  EXPECT_EQ(other["host"], "other.relay-test.test:" + port);
  EXPECT_TRUE(header_values(other, "authorization").empty());
  EXPECT_TRUE(header_values(other, "cookie").empty());
  EXPECT_EQ(header_values(other, "accnum"), std::vector<std::string>{"3"});
}

TEST_F(Relay, RedirectStatusDecidesWhetherMethodAndBodyFollow) {
  const struct {
    int code;
    std::string method, body;
  } cases[] = {
      {301, "GET", ""}, {302, "GET", ""}, {303, "GET", ""}, {307, "POST", "{\"a\":1}"}, {308, "POST", "{\"a\":1}"},
  };
  for (const auto& c : cases) {
    json e = echoed(fetch({{"method", "POST"},
                           {"url", base() + "/redirect/1?code=" + std::to_string(c.code)},
                           {"headers", json::object()},
                           {"body", "{\"a\":1}"}}));
    EXPECT_EQ(e["method"], c.method) << c.code;
    EXPECT_EQ(e["body"], c.body) << c.code;
    EXPECT_EQ(header_values(e, "content-type").empty(), c.body.empty()) << c.code;
  }
  // A PUT survives a 302, but not a 303.
  EXPECT_EQ(echoed(fetch({{"method", "PUT"},
                          {"url", base() + "/redirect/1?code=302"},
                          {"headers", json::object()},
                          {"body", "x"}}))["method"],
            "PUT");
  EXPECT_EQ(echoed(fetch({{"method", "PUT"},
                          {"url", base() + "/redirect/1?code=303"},
                          {"headers", json::object()},
                          {"body", "x"}}))["method"],
            "GET");
}

// The text names the parsed URL and the cause; curl's own account follows in brackets.
TEST_F(Relay, TransportFailuresNameTheParsedUrlAndTheCause) {
  const auto starts = [](const std::string& text, const std::string& head) {
    EXPECT_TRUE(text.starts_with(head + " (") && text.ends_with(")")) << text;
  };
  const std::string rogue = "https://api.relay-test.test:" + env("RELAY_TEST_ROGUE_PORT") + "/echo";
  starts(fetch(get(rogue)).error, "error sending request for url (" + rogue + "): certificate refused");
  starts(fetch(get("https://API.relay-test.test:1/x?q=1")).error,
         "error sending request for url (https://api.relay-test.test:1/x?q=1): connection refused");  // nothing listens
  // A password in the URL is sent, but never shown in a failure text.
  const std::string with_password = fetch(get("https://me:hunter2@api.relay-test.test:1/")).error;
  starts(with_password, "error sending request for url (https://me@api.relay-test.test:1/): connection refused");
  EXPECT_EQ(with_password.find("hunter2"), std::string::npos);
}

TEST_F(Relay, BodyAtTheCapIsReadAndOneByteMoreFails) {
  constexpr std::size_t cap = 32u << 20;
  Reply at = fetch(get(base() + "/big/" + std::to_string(cap)));
  ASSERT_TRUE(at.ok) << at.error;
  EXPECT_EQ(at.value.at("body").get_ref<const std::string&>().size(), cap);
  EXPECT_EQ(fetch(get(base() + "/big/" + std::to_string(cap + 1))).error, "error decoding response body");
}

TEST_F(Relay, CallsRunSideBySideAndShareNothing) {
  std::vector<std::future<Reply>> calls;
  for (int i = 0; i < 8; ++i)
    calls.push_back(std::async(std::launch::async, [i] {
      return fetch(
          {{"method", "POST"}, {"url", base() + "/echo"}, {"headers", json::object()}, {"body", std::to_string(i)}});
    }));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(echoed(calls[i].get())["body"], std::to_string(i));
}

// One 20-second deadline: a server that never sends the head, and one that
// trickles its body, both fail once it passes (run side by side).
TEST_F(Relay, DeadlineCoversTheHeadAndTheWholeBody) {
  const auto start = std::chrono::steady_clock::now();
  auto hang = std::async(std::launch::async, [] { return fetch(get(base() + "/hang")); });
  auto trickle = std::async(std::launch::async, [] { return fetch(get(base() + "/trickle")); });
  const std::string hung = hang.get().error;
  EXPECT_TRUE(hung.starts_with("error sending request for url (" + base() + "/hang): timed out")) << hung;
  EXPECT_EQ(trickle.get().error, "error decoding response body");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(19'500));
  EXPECT_LT(waited, std::chrono::seconds(40));
}

}  // namespace
}  // namespace quill
