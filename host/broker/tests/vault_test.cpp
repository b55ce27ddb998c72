// The vault against a real Secret Service (run_vault_tests.sh starts one).
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "broker/broker_commands.hpp"

namespace quill {
namespace {

using nlohmann::json;

struct Reply {
  bool ok = false;
  json value;
  std::string error;
};

Reply call(CommandReply (*command)(const CommandRequest&), const char* name, json args) {
  CommandRequest req{name, std::move(args), std::nullopt, {}};
  try {
    CommandReply r = command(req);
    if (!r.ok()) return {false, nullptr, *r.error};
    return {true, std::get<json>(r.value), {}};
  } catch (const InvalidArgs& e) {
    return {false, nullptr, e.what()};
  }
}
Reply get(const std::string& key) { return call(secret_get, "secret_get", {{"key", key}}); }
Reply set(const std::string& key, const std::string& value) {
  return call(secret_set, "secret_set", {{"key", key}, {"value", value}});
}
Reply del(const std::string& key) { return call(secret_delete, "secret_delete", {{"key", key}}); }

// Another program's view of the store: same attributes, a schema of its own.
const SecretSchema* foreign_schema() {
  static const SecretSchema s = {"org.example.OtherProgram",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

void write_behind_the_back(const std::string& key, const std::string& bytes) {
  GError* error = nullptr;
  SecretValue* v = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain");
  secret_password_store_binary_sync(foreign_schema(), SECRET_COLLECTION_DEFAULT, "written elsewhere", v, nullptr,
                                    &error, "service", "Fernhollow", "account", key.c_str(), nullptr);
  secret_value_unref(v);
  ASSERT_EQ(error, nullptr) << error->message;
}

// The items the store holds for the key, as any program would find them.
std::vector<std::string> labels_for(const std::string& key) {
  GError* error = nullptr;
  GList* items = secret_password_search_sync(foreign_schema(), SECRET_SEARCH_ALL, nullptr, &error, "service",
                                             "Fernhollow", "account", key.c_str(), nullptr);
  EXPECT_EQ(error, nullptr);
  std::vector<std::string> out;
  for (GList* i = items; i; i = i->next) {
    gchar* label = secret_item_get_label(SECRET_ITEM(i->data));
    out.emplace_back(label);
    g_free(label);
  }
  g_list_free_full(items, g_object_unref);
  return out;
}

class Vault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "run through run_vault_tests.sh";
  }
};

TEST_F(Vault, SetReplacesGetReadsDeleteRemoves) {
  const std::string key = "tradelocker/demo/Server-1/trader@example.com";
  EXPECT_EQ(get(key).value, nullptr);
  ASSERT_TRUE(set(key, R"({"refreshToken":"r1","password":null})").ok);
  ASSERT_TRUE(set(key, R"({"refreshToken":"r2","password":"p"})").ok);
  Reply r = get(key);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, R"({"refreshToken":"r2","password":"p"})");
  EXPECT_EQ(labels_for(key), std::vector<std::string>{key + ".Fernhollow"});  // one item per key
  Reply d = del(key);
  EXPECT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.value, nullptr);
  EXPECT_EQ(get(key).value, nullptr);
  EXPECT_TRUE(labels_for(key).empty());
}

TEST_F(Vault, MissingKeysReadAsNullAndDeleteSucceeds) {
  for (const char* key : {"never-written", "", "caf\xC3\xA9/\xF0\x9F\x94\x91"}) {
    Reply g = get(key);
    EXPECT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.value, nullptr);
    Reply d = del(key);
    EXPECT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.value, nullptr);
  }
}

TEST_F(Vault, ValuesComeBackExactly) {
  const std::string values[] = {
      "",                                            // empty, not missing
      "  padded  ",                                  // no trimming
      "caf\xC3\xA9 \xF0\x9F\x94\x91 \"q\" \\ \n\t",  // astral pairs, escapes
      std::string("nul\0inside", 10),
      std::string(1280, 'x'),  // the limit exactly
  };
  for (const auto& v : values) {
    ASSERT_TRUE(set("exact", v).ok);
    Reply r = get("exact");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, v);
  }
  EXPECT_TRUE(set("", "empty key").ok);  // the empty key is a key like any other
  EXPECT_EQ(get("").value, "empty key");
  EXPECT_TRUE(del("").ok);
}

TEST_F(Vault, LimitsHoldAtTheirBoundariesAndTouchNothing) {
  const std::string key513(513, 'k');
  ASSERT_TRUE(set(key513, "ok").ok);
  EXPECT_EQ(get(key513).value, "ok");
  EXPECT_TRUE(del(key513).ok);

  const std::string key_text = "Attribute 'user' is longer than platform limit of 513 chars";
  const std::string key514 = std::string(512, 'k') + "\xC3\xA9";
  write_behind_the_back(key514, "already here");
  EXPECT_EQ(set(key514, "new").error, key_text);
  EXPECT_EQ(get(key514).error, key_text);
  EXPECT_EQ(del(key514).error, key_text);
  EXPECT_EQ(labels_for(key514).size(), 1u);  // neither replaced nor deleted

  const std::string value_text = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
  std::string astral640;
  for (int i = 0; i < 640; ++i) astral640 += "\xF0\x9F\x94\x91";
  ASSERT_TRUE(set("long", astral640).ok);
  EXPECT_EQ(get("long").value, astral640);
  EXPECT_EQ(set("long", astral640 + "x").error, value_text);
  EXPECT_EQ(set("long", std::string(1281, 'x')).error, value_text);
  EXPECT_EQ(get("long").value, astral640);  // the failed sets left the entry alone
}

TEST_F(Vault, ForeignItemsCountAsTheEntryAndBadTextFailsStrictly) {
  write_behind_the_back("foreign-ok", "from elsewhere");
  EXPECT_EQ(get("foreign-ok").value, "from elsewhere");

  const std::string bad[] = {"\xFF\xFE", "ab\xC3", "\xED\xA0\x80" /* a surrogate */, "\xC0\xAF"};
  for (const auto& bytes : bad) {
    write_behind_the_back("foreign-bad", bytes);
    EXPECT_EQ(get("foreign-bad").error, "Data is not UTF-8 encoded");
  }
  ASSERT_TRUE(set("foreign-bad", "replaced").ok);
  EXPECT_EQ(get("foreign-bad").value, "replaced");
  EXPECT_EQ(labels_for("foreign-bad").size(), 1u);
  write_behind_the_back("foreign-bad", "\xFF");
  EXPECT_TRUE(del("foreign-bad").ok);
  EXPECT_EQ(get("foreign-bad").value, nullptr);
}

TEST_F(Vault, NulInKeyIsRefusedInsteadOfReachingAnotherKey) {
  ASSERT_TRUE(set("prefix", "mine").ok);
  EXPECT_EQ(set(std::string("prefix\0other", 12), "clobber").error, "Attribute 'user' contains a NUL character");
  EXPECT_EQ(get("prefix").value, "mine");
  EXPECT_TRUE(del("prefix").ok);
}

// Run without any bus, and on a bus without a Secret Service (see CMakeLists):
// no plaintext fallback, a clear failure instead.
TEST(VaultUnreachable, EveryCommandFailsWithTheAccessText) {
  if (!std::getenv("VAULT_EXPECT_UNREACHABLE")) GTEST_SKIP() << "runs as broker_vault_unreachable";
  const std::string prefix = "Couldn't access platform secure storage: ";
  for (const Reply& r : {get("k"), set("k", "secret-value"), del("k")}) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.substr(0, prefix.size()), prefix) << r.error;
    EXPECT_EQ(r.error.find("secret-value"), std::string::npos);
  }
}

}  // namespace
}  // namespace quill
