// The contract between the shell's dispatcher and each host command.
// A command is a plain function from a request to a reply; it never touches
// the window or the event loop and may run on any worker thread.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace quill {

struct CommandRequest {
  std::string name;                                // command name as sent by the page
  nlohmann::json args = nlohmann::json::object();  // JSON arguments (object) when no raw body
  std::optional<std::string> raw_body;             // raw bytes when the page sent bytes
  std::map<std::string, std::string> headers;      // request headers, names lower-cased
};

struct RawBytes {
  std::string bytes;
};

// JSON already written out, sent to the page unchanged (for replies whose key
// order is part of their contract; nlohmann::json would sort the keys).
struct JsonText {
  std::string text;
};

// Success is either a JSON value or raw bytes; failure is the text the page sees.
struct CommandReply {
  std::variant<nlohmann::json, RawBytes, JsonText> value;
  std::optional<std::string> error;

  static CommandReply json(nlohmann::json v) { return {std::move(v), std::nullopt}; }
  static CommandReply raw(std::string bytes) { return {RawBytes{std::move(bytes)}, std::nullopt}; }
  static CommandReply json_text(std::string text) { return {JsonText{std::move(text)}, std::nullopt}; }
  static CommandReply fail(std::string text) { return {nlohmann::json(nullptr), std::move(text)}; }
  bool ok() const { return !error.has_value(); }

  // The JSON value of a successful JSON reply, whichever form it was written in.
  nlohmann::json json_value() const {
    if (const auto* text = std::get_if<JsonText>(&value)) return nlohmann::json::parse(text->text);
    return std::get<nlohmann::json>(value);
  }
};

// Thrown by the argument helpers; the dispatcher turns it into the reply text.
struct InvalidArgs : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The argument error texts all begin "invalid args `<key>` for command `<command>`: ".
inline std::string invalid_args_text(const std::string& command, const std::string& key, const std::string& detail) {
  return "invalid args `" + key + "` for command `" + command + "`: " + detail;
}

// A required text argument; a raw body, a missing key or a non-text value is refused.
inline std::string require_string(const CommandRequest& req, const std::string& key) {
  if (req.raw_body || !req.args.is_object() || !req.args.contains(key))
    throw InvalidArgs(invalid_args_text(req.name, key, "command " + req.name + " missing required key " + key));
  const auto& v = req.args.at(key);
  if (!v.is_string())
    throw InvalidArgs(
        invalid_args_text(req.name, key, "invalid type: " + std::string(v.type_name()) + ", expected a string"));
  return v.get<std::string>();
}

// An optional text argument: absent or null gives nullopt; any other non-text is refused.
inline std::optional<std::string> optional_string(const CommandRequest& req, const std::string& key) {
  if (req.raw_body)
    throw InvalidArgs(invalid_args_text(req.name, key, "command " + req.name + " missing required key " + key));
  if (!req.args.is_object() || !req.args.contains(key) || req.args.at(key).is_null()) return std::nullopt;
  const auto& v = req.args.at(key);
  if (!v.is_string())
    throw InvalidArgs(
        invalid_args_text(req.name, key, "invalid type: " + std::string(v.type_name()) + ", expected a string"));
  return v.get<std::string>();
}

}  // namespace quill
