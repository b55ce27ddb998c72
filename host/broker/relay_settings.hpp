// What the HTTPS relay may reach and whom it trusts. Release builds take only
// the values fixed when the program was built; test builds may point the
// relay at a loopback server (see test_hooks.hpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace quill::relay {

struct RelaySettings {
  std::string allowed_host_suffix;  // the API domain with its leading dot, lower case
  std::string ca_file;              // the only trust store the client consults
  std::string connect_to;           // test builds only: reroute connections (client syntax)
  std::chrono::milliseconds deadline{20'000};
  std::size_t body_cap = 32u << 20;  // replies beyond this fail instead of exhausting memory
};

RelaySettings relay_settings();

}  // namespace quill::relay
