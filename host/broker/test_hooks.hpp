// Test-only overrides of the relay's destination and trust. They exist only
// in the test build of the library (QUILL_BROKER_TESTING); the release
// library has no way to re-point the relay or trust another authority.
#pragma once

#ifndef QUILL_BROKER_TESTING
#error "test_hooks.hpp is for the test build of quill_broker only"
#endif

#include <string>

namespace quill::testing {

struct RelayOverrides {
  std::string allowed_host_suffix;  // e.g. ".relay-test.test"
  std::string ca_file;              // the test authority's certificate
  std::string connect_to;           // e.g. "::127.0.0.1:" sends every host to loopback
};

// Takes effect for calls that start afterwards; set it before starting calls.
void override_relay(RelayOverrides overrides);
void clear_relay_overrides();

}  // namespace quill::testing
