// One HTTPS request on behalf of the interface: checks, send, redirects
// (each hop checked again), and the whole body under one deadline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "broker/relay_settings.hpp"

namespace quill::relay {

struct FetchRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
};

struct FetchResponse {
  std::uint16_t status = 0;
  std::string body;  // valid UTF-8 (ill-formed input replaced by U+FFFD)
};

// The response, or the failure text the interface shows.
using FetchResult = std::variant<FetchResponse, std::string>;

FetchResult fetch(const FetchRequest& request, const RelaySettings& settings);

}  // namespace quill::relay
