/*
 * Builds the page side of the bridge and handles both ends of the wire in the shell: make_key
 * draws the per-run key, page_script fills it and the header names into the script that defines
 * the page's global, read_call checks an incoming request against that key and turns it into a
 * Call, and write_reply turns a command's reply into the kind, content type and body sent back.
 * event_script runs the other way, pushing a host event into the page through the hidden deliver
 * function. The key given to page_script must be the one later given to read_call.
 */
#include "shell/bridge.hpp"

#include <random>

#include "shell/compress.hpp"
#include "shell/mime.hpp"
#include "shell/text.hpp"

namespace quill::bridge {

std::string make_key() {
  std::random_device rd;  // the kernel's generator
  static constexpr char hex[] = "0123456789abcdef";
  std::string key;
  // Eight 32-bit draws, each written as eight hex digits from its low nibble up, give a
  // 64-character key.
  for (int i = 0; i < 8; ++i) {
    uint32_t word = rd();
    for (int j = 0; j < 8; ++j, word >>= 4) key += hex[word & 0xF];
  }
  return key;
}

std::string page_script(std::string_view key, std::string_view origin, std::string_view global_name) {
  // In the script, a page of another origin or inside a frame returns before defining anything,
  // and both globals are defined non-writable and non-configurable, so page code cannot replace
  // them later.
  std::string s = R"JS((() => {
  const ORIGIN = '@ORIGIN@';
  if (window.location.origin !== ORIGIN || window.top !== window) return;
  const KEY = '@KEY@';
  // A raw body: bytes as given, or a text as its UTF-8 bytes, which the browser encodes
  // as it sends, so the page holds no second copy of a large file while it is written.
  const rawBody = (p) => (typeof p === 'string' || p instanceof ArrayBuffer || ArrayBuffer.isView(p) ? p : null);
  // The compressed reply goes in whole: fed piece by piece as it arrives, the decoder
  // turns out a small piece per piece, and joining them costs more than the wait.
  async function inflateAll(packed) {
    const stream = new DecompressionStream('@DEFLATE@');
    const writer = stream.writable.getWriter();
    writer.write(new Uint8Array(packed)).catch(() => {});
    writer.close().catch(() => {});
    const reader = stream.readable.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.byteLength;
    }
    const [first] = parts;
    if (parts.length === 1 && first.byteOffset === 0 && first.byteLength === first.buffer.byteLength) return first.buffer;
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.byteLength;
    }
    return whole.buffer;
  }
  async function invoke(command, payload, options) {
    const headers = new Headers();
    for (const [name, value] of Object.entries((options && options.headers) || {})) {
      // A value no HTTP header can carry is left out; the command then finds it missing.
      try { headers.set(name, String(value)); } catch (e) { /* left out */ }
    }
    const raw = rawBody(payload);
    headers.set('@KIND@', raw !== null ? 'raw' : 'json');
    // A large reply may travel compressed when the caller says its bytes compress well.
    const inflate = options && options.compress && typeof DecompressionStream === 'function';
    if (inflate) headers.set('@ACCEPT@', '@DEFLATE@');
    headers.set('@KEYH@', KEY);
    const body = raw !== null ? raw : JSON.stringify(payload === undefined ? {} : payload);
    let res;
    try {
      res = await fetch(ORIGIN + '@PREFIX@' + encodeURIComponent(String(command)), { method: 'POST', headers, body });
    } catch (e) {
      throw String((e && e.message) || e);
    }
    const kind = res.headers.get('@REPLY@');
    if (kind === 'raw') {
      if (!inflate || res.headers.get('@ENCODING@') !== '@DEFLATE@') return res.arrayBuffer();
      try {
        return await inflateAll(await res.arrayBuffer());
      } catch (e) {
        throw String((e && e.message) || e);
      }
    }
    const text = await res.text();
    if (kind === 'json') return JSON.parse(text);
    throw text;
  }
  // Host events: the shell calls the hidden deliver function with the event's name
  // and payload; each listener gets { event, payload }.
  const listeners = new Map();
  function listen(event, handler) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (e) => handler(e);
    listeners.get(name).add(entry);
    return () => { const set = listeners.get(name); if (set) set.delete(entry); };
  }
  function deliver(event, payload) {
    for (const fn of Array.from(listeners.get(event) || [])) {
      try { fn({ event, payload }); } catch (e) { console.error(e); }
    }
  }
  Object.defineProperty(window, '@GLOBAL@', {
    value: Object.freeze({ invoke, listen }), writable: false, enumerable: false, configurable: false,
  });
  Object.defineProperty(window, '__@GLOBAL@Deliver', {
    value: deliver, writable: false, enumerable: false, configurable: false,
  });
})();)JS";
  // Replaces every occurrence of a mark, searching from the start after each replacement;
  // "@GLOBAL@" thus also fills "__@GLOBAL@Deliver".
  const auto put = [&s](std::string_view mark, std::string_view value) {
    for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, mark.size(), value);
  };
  put("@ORIGIN@", origin);
  put("@KEY@", key);
  put("@KIND@", kKindHeader);
  put("@KEYH@", kKeyHeader);
  put("@PREFIX@", kPathPrefix);
  put("@REPLY@", kReplyHeader);
  put("@ACCEPT@", kAcceptHeader);
  put("@ENCODING@", kEncodingHeader);
  put("@DEFLATE@", kDeflate);
  put("@GLOBAL@", global_name);
  return s;
}

std::string event_script(std::string_view global_name, std::string_view event, std::string_view payload_json) {
  // The event name goes in as a JSON string, so no name can break out of it.
  const std::string name =
      nlohmann::json(std::string(event)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The && guard skips the call when the page has no deliver function, as on a page where the
  // script returned early; payload_json is spliced in as given, so it must already be valid JSON
  // text.
  return "window.__" + std::string(global_name) + "Deliver && window.__" + std::string(global_name) + "Deliver(" +
         name + ", " + std::string(payload_json) + ");";
}

namespace {

// Compares without stopping at the first difference, so timing tells nothing of the key.
bool same_key(std::string_view a, std::string_view b) {
  // Only a length mismatch ends early; every byte of equal-length keys is visited.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Any differing bit in any byte leaves a bit set in diff.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::optional<Call> read_call(std::string_view path, const std::map<std::string, std::string>& headers,
                              std::string body, std::string_view key, std::string* why) {
  // Returns a pointer into the map, or null when the header is absent; lookups are exact, so names
  // must arrive lower case.
  const auto header = [&](std::string_view name) -> const std::string* {
    auto it = headers.find(std::string(name));
    return it == headers.end() ? nullptr : &it->second;
  };
  const std::string* sent_key = header(kKeyHeader);
  // The key is checked before the path, so a keyless request is refused for its key whatever its
  // path; an empty run key refuses every request, since an empty header would otherwise match it.
  if (!sent_key || key.empty() || !same_key(*sent_key, key)) {
    if (why) *why = "request without the bridge key dropped";
    return std::nullopt;
  }
  // substr clamps, so a path shorter than the prefix simply compares unequal.
  if (path.substr(0, kPathPrefix.size()) != kPathPrefix) {
    if (why) *why = "request outside the bridge path dropped";
    return std::nullopt;
  }
  std::string_view encoded = path.substr(kPathPrefix.size());
  // Query and fragment are cut before decoding, so an escaped "?" stays in the name.
  encoded = encoded.substr(0, encoded.find_first_of("?#"));

  Call call;
  // The name is only percent-decoded: escaped slashes and non-ASCII bytes stay as sent.
  call.name = percent_decode(encoded);
  call.request.name = call.name;
  const std::string* kind = header(kKindHeader);
  // Only the exact kind "raw" selects a raw body; a missing or different kind is read as JSON.
  if (kind && *kind == "raw") {
    call.request.raw_body = std::move(body);
  } else {
    // A body that is not JSON leaves no arguments; the command then names the missing key.
    call.request.args = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, parse returns a discarded value on bad input, which is replaced here by
    // an empty object.
    if (call.request.args.is_discarded()) call.request.args = nlohmann::json::object();
  }
  const std::string* accept = header(kAcceptHeader);
  // Exact and case-sensitive: "DEFLATE" or "gzip" leaves it off.
  call.accepts_deflate = accept && *accept == kDeflate;
  for (const auto& [name, value] : headers)
    if (name.rfind("x-hostbridge-", 0) != 0) call.request.headers.emplace(name, value);
  return call;
}

WireReply write_reply(CommandReply reply, bool accepts_deflate) {
  // A failure goes as UTF-8 text, with any invalid bytes replaced.
  if (!reply.ok()) return {"error", std::string(mime::kText) + "; charset=utf-8", to_valid_utf8(*reply.error)};
  if (auto* raw = std::get_if<RawBytes>(&reply.value)) {
    // Compression is tried only when the call accepts it and the bytes reach kCompressFrom; when
    // deflate_bytes gives no result, the bytes go as they are.
    if (accepts_deflate && raw->bytes.size() >= kCompressFrom)
      if (std::optional<std::string> packed = deflate_bytes(raw->bytes))
        return {"raw", std::string(mime::kBytes), std::move(*packed), std::string(kDeflate)};
    return {"raw", std::string(mime::kBytes), std::move(raw->bytes)};
  }
  // Already serialised JSON text is sent unchanged.
  if (const auto* text = std::get_if<JsonText>(&reply.value)) return {"json", std::string(mime::kJson), text->text};
  const auto& value = std::get<nlohmann::json>(reply.value);
  // The replace handler keeps invalid UTF-8 in strings from failing the dump.
  return {"json", std::string(mime::kJson), value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace quill::bridge
