// The page side of the bridge and the wire format between it and the shell.
// The page calls hostBridge.invoke(command, payload, options); the bridge POSTs to
// "<origin>/.hostbridge/<command>" with the per-run key, and the shell answers
// with the reply's kind in a header: JSON text, raw bytes, or the failure text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command.hpp"

namespace quill::bridge {

inline constexpr std::string_view kPathPrefix = "/.hostbridge/";
inline constexpr std::string_view kKeyHeader = "x-hostbridge-key";
inline constexpr std::string_view kKindHeader = "x-hostbridge-kind";    // "json" or "raw"
inline constexpr std::string_view kReplyHeader = "x-hostbridge-reply";  // "json", "raw" or "error"
// Sent by a call that may take its raw reply compressed ("deflate": the zlib format);
// the reply then says in kEncodingHeader whether it is.
inline constexpr std::string_view kAcceptHeader = "x-hostbridge-accept";
inline constexpr std::string_view kEncodingHeader = "x-hostbridge-encoding";
inline constexpr std::string_view kDeflate = "deflate";

// A fresh random key for this run (hex).
std::string make_key();

// The script placed at document start into the top frame of the program's own pages.
// It defines the global object `global_name` with invoke(command, payload, options)
// and listen(event, handler) → unlisten().
std::string page_script(std::string_view key, std::string_view origin, std::string_view global_name = "hostBridge");

// The script the shell runs in the page to hand it one host event (payload: JSON text).
std::string event_script(std::string_view global_name, std::string_view event, std::string_view payload_json);

struct Call {
  std::string name;        // the command name as sent, bytes unchanged
  CommandRequest request;  // name, JSON args or raw body, headers without the bridge's own
  bool accepts_deflate = false;
};

// Reads one bridge request. Nullopt (with the reason) when it is not a bridge call
// carrying this run's key: such requests are dropped. Header names are lower case.
std::optional<Call> read_call(std::string_view path, const std::map<std::string, std::string>& headers,
                              std::string body, std::string_view key, std::string* why);

struct WireReply {
  std::string kind;  // value of kReplyHeader
  std::string content_type;
  std::string body;
  std::string encoding;  // value of kEncodingHeader; empty when the body is as the command gave it
};

// Takes the reply's bytes rather than copying them. A raw reply of at least
// kCompressFrom bytes to a call that accepts deflate goes compressed when that
// makes it smaller; everything else goes as it is.
WireReply write_reply(CommandReply reply, bool accepts_deflate = false);

}  // namespace quill::bridge
