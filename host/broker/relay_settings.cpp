/*
 * Builds the relay's settings from values fixed at build time. In test builds, a mutex-guarded
 * override may replace the host suffix, the trust file and the connection reroute.
 */
#include "broker/relay_settings.hpp"

#ifdef QUILL_BROKER_TESTING
#include <mutex>
#include <optional>

#include "broker/test_hooks.hpp"
#endif

#ifndef QUILL_BROKER_API_DOMAIN
#error "QUILL_BROKER_API_DOMAIN must be set by the build"
#endif
#ifndef QUILL_CA_BUNDLE
#error "QUILL_CA_BUNDLE must be set by the build"
#endif

namespace quill::relay {
namespace {

RelaySettings built_in() {
  RelaySettings s;
  // String-literal concatenation prepends the dot, so the suffix always starts with it and the
  // bare domain can never match the host rule.
  s.allowed_host_suffix = "." QUILL_BROKER_API_DOMAIN;
  s.ca_file = QUILL_CA_BUNDLE;
  return s;
}

#ifdef QUILL_BROKER_TESTING
std::mutex overrides_mutex;
std::optional<testing::RelayOverrides> overrides;
#endif

}  // namespace

RelaySettings relay_settings() {
  RelaySettings s = built_in();
#ifdef QUILL_BROKER_TESTING
  // The lock keeps this read consistent with override_relay and clear_relay_overrides called from
  // other threads. Deadline and body_cap keep their defaults even when an override is set.
  std::lock_guard lock(overrides_mutex);
  if (overrides) {
    s.allowed_host_suffix = overrides->allowed_host_suffix;
    s.ca_file = overrides->ca_file;
    s.connect_to = overrides->connect_to;
  }
#endif
  return s;
}

}  // namespace quill::relay

#ifdef QUILL_BROKER_TESTING
namespace quill::testing {

void override_relay(RelayOverrides o) {
  std::lock_guard lock(relay::overrides_mutex);
  relay::overrides = std::move(o);
}

void clear_relay_overrides() {
  std::lock_guard lock(relay::overrides_mutex);
  relay::overrides.reset();
}

}  // namespace quill::testing
#endif
