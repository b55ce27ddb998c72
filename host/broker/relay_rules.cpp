/*
 * Checks request methods, header names and header values, and formats the JSON reply text. Each
 * function reads only its argument and keeps no state.
 */
#include "broker/relay_rules.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace quill::relay {

bool is_token(std::string_view s) {
  static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up are refused before isalnum sees them, so no byte of a UTF-8 letter ever
    // counts as a token character.
    return c < 0x80 && (std::isalnum(c) || kExtra.find(ch) != std::string_view::npos);
  });
}

bool is_header_value(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

std::string serialize_fetch_response(std::uint16_t status, std::string_view body) {
  // The status is a plain number and needs no escaping. Only the body goes through the JSON
  // library's string escaping.
  return "{\"status\":" + std::to_string(status) + ",\"body\":" + nlohmann::json(std::string(body)).dump() + "}";
}

}  // namespace quill::relay
