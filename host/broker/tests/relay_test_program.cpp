// The program with its relay pointed at a loopback test server and trusting a
// test authority. Built only for tests, from the test build of the relay; the
// release program has no such switches.
#include <cstdlib>
#include <string>

#include "app/run.hpp"
#include "broker/test_hooks.hpp"

int main(int argc, char** argv) {
  const auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  quill::testing::override_relay(
      {"." QUILL_BROKER_API_DOMAIN, env("QUILL_RELAY_TEST_CA"), env("QUILL_RELAY_TEST_CONNECT_TO")});
  return quill::run(argc, argv);
}
