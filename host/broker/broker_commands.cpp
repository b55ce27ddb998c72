// The four broker commands: argument reading and replies around the relay
// and the vault. Nothing here logs; secrets travel only in replies.
#include "broker/broker_commands.hpp"

#include "broker/http_relay.hpp"
#include "broker/relay_rules.hpp"
#include "broker/relay_settings.hpp"
#include "broker/secret_store.hpp"
#include "broker/vault_limits.hpp"

namespace quill {
namespace {

// `headers`: a required object whose every member is text.
std::vector<std::pair<std::string, std::string>> require_headers(const CommandRequest& req) {
  const std::string key = "headers";
  // A raw body means no JSON arguments were sent, so it is reported as the key missing, the same
  // as a non-object or absent key.
  if (req.raw_body || !req.args.is_object() || !req.args.contains(key))
    throw InvalidArgs(invalid_args_text(req.name, key, "command " + req.name + " missing required key " + key));
  const auto& v = req.args.at(key);
  // An array or null is refused here with nlohmann's type name, for example "invalid type: array,
  // expected a map".
  if (!v.is_object())
    throw InvalidArgs(
        invalid_args_text(req.name, key, "invalid type: " + std::string(v.type_name()) + ", expected a map"));
  std::vector<std::pair<std::string, std::string>> out;
  // Every value must be text; the first non-text value ends the read with its type named, so
  // {"accNum": 7} fails as a number.
  for (const auto& [name, value] : v.items()) {
    if (!value.is_string())
      throw InvalidArgs(
          invalid_args_text(req.name, key, "invalid type: " + std::string(value.type_name()) + ", expected a string"));
    out.emplace_back(name, value.get<std::string>());
  }
  return out;
}

}  // namespace

// Arguments are read in the order method, url, headers, body, so when several are wrong only the
// first is reported; all of them are read before the relay is called.
CommandReply http_fetch(const CommandRequest& req) {
  relay::FetchRequest request;
  request.method = require_string(req, "method");
  request.url = require_string(req, "url");
  request.headers = require_headers(req);
  // body may be absent or null, but any other non-text value is refused.
  request.body = optional_string(req, "body");
  auto result = relay::fetch(request, relay::relay_settings());
  // A relay failure is already user-facing text, so it becomes the reply's error unchanged.
  if (auto* failure = std::get_if<std::string>(&result)) return CommandReply::fail(*failure);
  auto& response = std::get<relay::FetchResponse>(result);
  // `status` first, then `body`: the reply's key order is part of its contract.
  return CommandReply::json_text(relay::serialize_fetch_response(response.status, response.body));
}

CommandReply secret_get(const CommandRequest& req) {
  const std::string key = require_string(req, "key");
  // The key is read first, then checked against the vault's limit, and only then is the store
  // touched.
  if (auto e = vault::key_limit_error(key)) return CommandReply::fail(*e);
  auto result = vault::store_lookup(key);
  if (auto* failure = std::get_if<vault::StoreFailure>(&result)) return CommandReply::fail(failure->text);
  auto& value = std::get<std::optional<std::string>>(result);
  // An absent secret answers JSON null, and a found one answers its text.
  return CommandReply::json(value ? nlohmann::json(std::move(*value)) : nlohmann::json(nullptr));
}

CommandReply secret_set(const CommandRequest& req) {
  const std::string key = require_string(req, "key");
  const std::string value = require_string(req, "value");
  // Both arguments are read before either limit is checked, so a missing value is reported even
  // when the key is too long.
  if (auto e = vault::key_limit_error(key)) return CommandReply::fail(*e);
  if (auto e = vault::value_limit_error(value)) return CommandReply::fail(*e);
  // store_save returns a failure only when saving failed; success answers null.
  if (auto failure = vault::store_save(key, value)) return CommandReply::fail(failure->text);
  return CommandReply::json(nullptr);
}

CommandReply secret_delete(const CommandRequest& req) {
  const std::string key = require_string(req, "key");
  if (auto e = vault::key_limit_error(key)) return CommandReply::fail(*e);
  // The delete answers null on success, and any store failure comes back as its text.
  if (auto failure = vault::store_clear(key)) return CommandReply::fail(failure->text);
  return CommandReply::json(nullptr);
}

}  // namespace quill
