// The program's own library (no test hooks): the relay answers only to the
// built-in API domain, whatever the environment says.
#include <gtest/gtest.h>

#include <cstdlib>

#include "broker/broker_commands.hpp"

namespace quill {
namespace {

std::string outcome(const std::string& method, const std::string& url) {
  CommandRequest req{"http_fetch", {{"method", method}, {"url", url}, {"headers", nlohmann::json::object()}}, {}, {}};
  CommandReply r = http_fetch(req);
  return r.ok() ? "ok" : *r.error;
}

TEST(ReleaseRelay, OnlyTheBuiltInDomainPassesTheHostRule) {
  // Names a test build could use to re-point the relay or trust another authority.
  for (const char* name : {"RELAY_TEST_CA", "RELAY_TEST_PORT", "SSL_CERT_FILE", "CURL_CA_BUNDLE", "QUILL_API_DOMAIN"})
    setenv(name, "relay-test.test", 1);
  EXPECT_EQ(outcome("GET", "https://api.relay-test.test/"), "host not allowed: api.relay-test.test");
  EXPECT_EQ(outcome("GET", "https://localhost/"), "host not allowed: localhost");
  // An empty method stops the call right after the host rule, before anything is sent.
  EXPECT_EQ(outcome("", std::string("https://demo.") + QUILL_TEST_API_DOMAIN + "/"), "invalid HTTP method");
}

}  // namespace
}  // namespace quill
