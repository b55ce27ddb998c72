// Argument handling of the four commands: every fault is the dispatcher's
// "invalid args" text naming key and command, raised before any network or
// store access (these tests run without a network server or a secret store).
#include "broker/broker_commands.hpp"

#include <gtest/gtest.h>

namespace quill {
namespace {

using nlohmann::json;
using Command = CommandReply (*)(const CommandRequest&);

// Runs one command and flattens its outcome into a single string: "ok: " plus the reply's JSON,
// the reply's error text, or the InvalidArgs message the argument readers throw.
std::string outcome(Command command, const char* name, json args, std::optional<std::string> raw = std::nullopt) {
  // Fields in order: command name, JSON arguments, optional raw body, and empty headers.
  CommandRequest req{name, std::move(args), std::move(raw), {}};
  try {
    CommandReply r = command(req);
    return r.ok() ? "ok: " + r.json_value().dump() : *r.error;
  } catch (const InvalidArgs& e) {
    return e.what();
  }
}

// The exact text the argument readers give for an absent key, built the same way for every
// command.
std::string missing(const std::string& command, const std::string& key) {
  return "invalid args `" + key + "` for command `" + command + "`: command " + command + " missing required key " +
         key;
}
// The text for a key of the wrong type; type is nlohmann's type name, such as number, null, array,
// object or boolean.
std::string wrong(const std::string& command, const std::string& key, const std::string& type,
                  const std::string& want) {
  return "invalid args `" + key + "` for command `" + command + "`: invalid type: " + type + ", expected a " + want;
}

// The rows follow the reading order method, url, headers, body: {method: 5, url: 5} reports only
// method, because reading stops at the first bad key.
TEST(BrokerCommandArgs, HttpFetchReadsMethodUrlHeadersBodyInOrder) {
  const json ok_headers = json::object();
  const struct {
    json args;
    std::string expected;
  } cases[] = {
      {json::object(), missing("http_fetch", "method")},
      {{{"url", "https://x.tradelocker.com/"}, {"headers", ok_headers}}, missing("http_fetch", "method")},
      {{{"method", 5}, {"url", 5}}, wrong("http_fetch", "method", "number", "string")},
      {{{"method", "GET"}, {"headers", ok_headers}}, missing("http_fetch", "url")},
      {{{"method", "GET"}, {"url", nullptr}, {"headers", ok_headers}}, wrong("http_fetch", "url", "null", "string")},
      {{{"method", "GET"}, {"url", "https://x.tradelocker.com/"}}, missing("http_fetch", "headers")},
      {{{"method", "GET"}, {"url", "u"}, {"headers", json::array()}}, wrong("http_fetch", "headers", "array", "map")},
      {{{"method", "GET"}, {"url", "u"}, {"headers", nullptr}}, wrong("http_fetch", "headers", "null", "map")},
      {{{"method", "GET"}, {"url", "u"}, {"headers", {{"accNum", 7}}}},
       wrong("http_fetch", "headers", "number", "string")},
      {{{"method", "GET"}, {"url", "u"}, {"headers", ok_headers}, {"body", 1}},
       wrong("http_fetch", "body", "number", "string")},
      {{{"method", "GET"}, {"url", "u"}, {"headers", ok_headers}, {"body", json::object()}},
       wrong("http_fetch", "body", "object", "string")},
      // Arguments fine: the URL rules answer next, still before any network access.
      {{{"method", "GET"}, {"url", "u"}, {"headers", ok_headers}}, "relative URL without a base"},
      {{{"method", "GET"}, {"url", "https://evil.example/"}, {"headers", ok_headers}, {"body", nullptr}},
       "host not allowed: evil.example"},
  };
  // The last two rows pass argument checks, so their texts come from URL parsing and the host
  // rule, both reached before any network access.
  for (const auto& c : cases) EXPECT_EQ(outcome(http_fetch, "http_fetch", c.args), c.expected) << c.args.dump();
  // With a raw body, the empty JSON arguments are not read at all, so the first key the command
  // needs, method, is reported missing.
  EXPECT_EQ(outcome(http_fetch, "http_fetch", json::object(), "raw bytes"), missing("http_fetch", "method"));
}

// Each vault command needs key as text, and secret_set also needs value as text; null, numbers and
// booleans are refused with their type named.
TEST(BrokerCommandArgs, VaultCommandsWantTextKeysAndValues) {
  const struct {
    Command command;
    const char* name;
    json args;
    std::string expected;
  } cases[] = {
      {secret_get, "secret_get", json::object(), missing("secret_get", "key")},
      {secret_get, "secret_get", {{"key", nullptr}}, wrong("secret_get", "key", "null", "string")},
      {secret_delete, "secret_delete", {{"key", 3}}, wrong("secret_delete", "key", "number", "string")},
      {secret_set, "secret_set", json::object(), missing("secret_set", "key")},
      {secret_set, "secret_set", {{"value", "v"}}, missing("secret_set", "key")},
      {secret_set, "secret_set", {{"key", "k"}}, missing("secret_set", "value")},
      {secret_set, "secret_set", {{"key", "k"}, {"value", nullptr}}, wrong("secret_set", "value", "null", "string")},
      {secret_set, "secret_set", {{"key", "k"}, {"value", true}}, wrong("secret_set", "value", "boolean", "string")},
      // Arguments are read before the limits are tested.
      {secret_set, "secret_set", {{"key", std::string(600, 'k')}}, missing("secret_set", "value")},
  };
  // The command name is printed with the arguments so a failing row can be told apart.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.command, c.name, c.args), c.expected) << c.name << c.args.dump();
  // Even with both keys present as JSON, a raw body makes key count as missing.
  EXPECT_EQ(outcome(secret_set, "secret_set", {{"key", "k"}, {"value", "v"}}, "raw"), missing("secret_set", "key"));
}

// A value over the vault's size limit must fail with a text that holds only the limit, never any
// part of the value.
TEST(BrokerCommandArgs, FailuresNeverEchoTheSecret) {
  // 1281 characters is enough to exceed the vault's value limit, so secret_set fails at its limit
  // check before any store access.
  const std::string secret(1281, 's');
  const std::string text = outcome(secret_set, "secret_set", {{"key", "k"}, {"value", secret}});
  // The expected text is fixed and contains none of the s characters of the secret.
  EXPECT_EQ(text, "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
}

}  // namespace
}  // namespace quill
