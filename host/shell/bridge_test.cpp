/*
 * Tests the bridge's wire format: read_call with the right key, path and kind headers, the cases
 * where a request is dropped, how deflate is negotiated, which replies write_reply compresses, and
 * that the generated scripts carry the key and origin with every mark filled and event names
 * quoted.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <random>

#include "shell/compress.hpp"

namespace quill::bridge {
namespace {

// 32 characters, not the 64 of make_key: read_call only compares, so any non-empty key serves.
const std::string kKey = "0123456789abcdef0123456789abcdef";

std::map<std::string, std::string> headers_with(std::string kind) {
  return {{std::string(kKeyHeader), kKey}, {std::string(kKindHeader), std::move(kind)}};
}

TEST(BridgeCall, JsonArgumentsAndName) {
  // A null why is allowed; the reason is then simply not written.
  auto call = read_call("/.hostbridge/local_read", headers_with("json"), R"({"name":"trades.csv"})", kKey, nullptr);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "local_read");
  EXPECT_EQ(call->request.args.at("name"), "trades.csv");
  EXPECT_FALSE(call->request.raw_body);
}

TEST(BridgeCall, RawBodyKeepsEveryByteAndCallerHeaders) {
  auto headers = headers_with("raw");
  headers["x-name"] = "a.bin";
  // Built with an explicit length so the NUL byte is kept.
  const std::string bytes("\0\xFF\r\n", 4);
  auto call = read_call("/.hostbridge/local_write", headers, bytes, kKey, nullptr);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->request.raw_body, bytes);
  EXPECT_EQ(call->request.headers.at("x-name"), "a.bin");
  EXPECT_FALSE(call->request.headers.contains(std::string(kKeyHeader)));  // the key never reaches a command
}

TEST(BridgeCall, NameIsDecodedButOtherwiseAsSent) {
  auto call = read_call("/.hostbridge/LOCAL%20dir%2F%C3%A9", headers_with("json"), "{}", kKey, nullptr);
  ASSERT_TRUE(call);
  // The escaped slash is decoded into the name rather than treated as a path step.
  EXPECT_EQ(call->name, "LOCAL dir/\xC3\xA9");
}

TEST(BridgeCall, BodyThatIsNotJsonLeavesNoArguments) {
  auto call = read_call("/.hostbridge/local_read", headers_with("json"), "{nope", kKey, nullptr);
  ASSERT_TRUE(call);
  EXPECT_TRUE(call->request.args.is_object());
  EXPECT_TRUE(call->request.args.empty());
}

TEST(BridgeCall, DroppedWithoutTheRightKeyOrPath) {
  std::string why;
  auto no_key = headers_with("json");
  no_key.erase(std::string(kKeyHeader));
  EXPECT_FALSE(read_call("/.hostbridge/local_dir", no_key, "{}", kKey, &why));
  EXPECT_FALSE(why.empty());
  auto wrong = headers_with("json");
  // Same length with only the last character changed, so the comparison must reach the end to
  // refuse it.
  wrong[std::string(kKeyHeader)] = kKey.substr(0, 31) + "0";
  EXPECT_FALSE(read_call("/.hostbridge/local_dir", wrong, "{}", kKey, nullptr));
  // An empty run key refuses even a request that carries a key.
  EXPECT_FALSE(read_call("/.hostbridge/local_dir", headers_with("json"), "{}", "", nullptr));
  EXPECT_FALSE(read_call("/elsewhere/local_dir", headers_with("json"), "{}", kKey, nullptr));
}

TEST(BridgeReply, KindsOnTheWire) {
  EXPECT_EQ(write_reply(CommandReply::json(nullptr)).body, "null");
  EXPECT_EQ(write_reply(CommandReply::json(nullptr)).kind, "json");
  // Raw bytes holding a NUL pass through unchanged.
  EXPECT_EQ(write_reply(CommandReply::raw(std::string("\0\1", 2))).body, std::string("\0\1", 2));
  EXPECT_EQ(write_reply(CommandReply::raw("")).kind, "raw");
  const WireReply failed = write_reply(CommandReply::fail("ENOENT"));
  EXPECT_EQ(failed.kind, "error");
  EXPECT_EQ(failed.body, "ENOENT");
  // Invalid UTF-8 in a JSON value is replaced rather than failing the reply.
  EXPECT_EQ(write_reply(CommandReply::json(std::string("a\xFF"))).body, "\"a\xEF\xBF\xBD\"");
}

TEST(BridgeCall, AcceptsDeflateOnlyWhenAskedExactly) {
  const struct {
    const char* accept;  // nullptr: no header
    bool accepted;
  } cases[] = {{nullptr, false}, {"deflate", true}, {"gzip", false}, {"DEFLATE", false}, {"", false}};
  for (const auto& c : cases) {
    auto headers = headers_with("json");
    if (c.accept) headers[std::string(kAcceptHeader)] = c.accept;
    auto call = read_call("/.hostbridge/local_read", headers, R"({"name":"a.csv"})", kKey, nullptr);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->accepts_deflate, c.accepted) << (c.accept ? c.accept : "(none)");
    EXPECT_FALSE(call->request.headers.contains(std::string(kAcceptHeader)));  // the bridge's own, not the command's
  }
}

TEST(BridgeReply, LargeRawRepliesGoCompressedOnlyWhenAcceptedAndWorthIt) {
  std::string text;
  while (text.size() < kCompressFrom) text += "trade-" + std::to_string(text.size()) + ",acc-1,long,closed,12.5\r\n";
  // A fixed seed makes the noise the same on every run; random bytes do not shrink, so they must
  // stay uncompressed.
  std::string noise(kCompressFrom * 2, '\0');
  std::mt19937 gen(3);
  for (char& c : noise) c = static_cast<char>(gen());
  // One byte below the threshold, so it goes uncompressed even when compression is accepted.
  const std::string small = text.substr(0, kCompressFrom - 1);

  const struct {
    std::string what;
    std::string bytes;
    bool accepts;
    bool compressed;
  } cases[] = {
      {"text at the threshold, accepted", text, true, true},
      {"text at the threshold, not accepted", text, false, false},
      {"text just below the threshold", small, true, false},
      {"bytes that do not shrink", noise, true, false},
  };
  for (const auto& c : cases) {
    const WireReply wire = write_reply(CommandReply::raw(c.bytes), c.accepts);
    EXPECT_EQ(wire.kind, "raw") << c.what;
    EXPECT_EQ(wire.content_type, "application/octet-stream") << c.what;
    if (c.compressed) {
      EXPECT_EQ(wire.encoding, "deflate") << c.what;
      EXPECT_LT(wire.body.size(), c.bytes.size()) << c.what;
      // Inflating with the known original size must give back the exact bytes.
      EXPECT_EQ(inflate_bytes(wire.body, c.bytes.size()), c.bytes) << c.what;
    } else {
      EXPECT_EQ(wire.encoding, "") << c.what;
      EXPECT_EQ(wire.body, c.bytes) << c.what;
    }
  }
  // JSON replies and failures are never compressed, however long.
  const WireReply json = write_reply(CommandReply::json(text), true);
  EXPECT_EQ(json.kind, "json");
  EXPECT_EQ(json.encoding, "");
  const WireReply failed = write_reply(CommandReply::fail(text), true);
  EXPECT_EQ(failed.kind, "error");
  EXPECT_EQ(failed.body, text);
  EXPECT_EQ(failed.encoding, "");
}

TEST(BridgeScript, CarriesKeyAndOriginAndNoPlaceholders) {
  const std::string key = make_key();
  // Eight random words of eight hex digits each; a second call must give a different key.
  EXPECT_EQ(key.size(), 64u);
  EXPECT_NE(key, make_key());
  const std::string script = page_script(key, "quillary://localhost");
  EXPECT_NE(script.find(key), std::string::npos);
  EXPECT_NE(script.find("'quillary://localhost'"), std::string::npos);
  // No "@" left means every mark was filled; the key is hex and the origin holds none of its own.
  EXPECT_EQ(script.find('@'), std::string::npos);
  EXPECT_NE(script.find("defineProperty(window, 'hostBridge'"), std::string::npos);
  const std::string setup = page_script(key, "quillary-setup://localhost", "setupBridge");
  EXPECT_NE(setup.find("defineProperty(window, 'setupBridge'"), std::string::npos);
  // The default name must not appear once another global name is given.
  EXPECT_EQ(setup.find("hostBridge"), std::string::npos);
}

TEST(EventScript, NameTravelsAsAJsonString) {
  EXPECT_EQ(event_script("setupBridge", "install-step", R"({"step":2})"),
            R"(window.__setupBridgeDeliver && window.__setupBridgeDeliver("install-step", {"step":2});)");
  // A name cannot break out of its string.
  EXPECT_EQ(event_script("b", "x\"); alert(1); (\"", "null"),
            R"(window.__bDeliver && window.__bDeliver("x\"); alert(1); (\"", null);)");
}

}  // namespace
}  // namespace quill::bridge
