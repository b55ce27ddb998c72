/*
 * Checks the grant lookup, the origin rule and the external-link filter against one fixed grant
 * and lists of accepted and refused inputs.
 */
#include "shell/grants.hpp"

#include <gtest/gtest.h>

#include <array>

namespace quill {
namespace {

constexpr std::array<std::string_view, 2> kCommands{"plugin:app|version", "plugin:window|internal_toggle_maximize"};
// One local-only grant for window "main" listing two commands; any other command, window or a
// remote page is refused.
constexpr std::array<Capability, 1> kCaps{{{"main", true, kCommands}}};

TEST(Grants, OnlyListedCommandsForTheWindowOnItsOwnPages) {
  EXPECT_TRUE(is_granted(kCaps, "main", true, "plugin:app|version"));
  EXPECT_TRUE(is_granted(kCaps, "main", true, "plugin:window|internal_toggle_maximize"));
  EXPECT_FALSE(is_granted(kCaps, "main", true, "plugin:window|set_size"));
  // Command names compare exactly, so a change of case is refused.
  EXPECT_FALSE(is_granted(kCaps, "main", true, "plugin:app|Version"));
  EXPECT_FALSE(is_granted(kCaps, "main", false, "plugin:app|version"));  // remote page
  EXPECT_FALSE(is_granted(kCaps, "other", true, "plugin:app|version"));
}

TEST(Origin, MatchesTheOriginAndNothingThatMerelyStartsLikeIt) {
  const std::string_view origin = "quillary://localhost";
  EXPECT_TRUE(is_own_origin("quillary://localhost/", origin));
  EXPECT_TRUE(is_own_origin("quillary://localhost/trades/?id=1", origin));
  EXPECT_TRUE(is_own_origin("quillary://localhost", origin));
  EXPECT_FALSE(is_own_origin("quillary://localhost.evil.example/", origin));
  // A port changes the origin, because ':' does not end it.
  EXPECT_FALSE(is_own_origin("quillary://localhost:8080/", origin));
  EXPECT_FALSE(is_own_origin("https://localhost/", origin));
  EXPECT_FALSE(is_own_origin("about:blank", origin));
  EXPECT_FALSE(is_own_origin("", origin));
}

TEST(ExternalLink, OnlyWebAndMailAddressesLeaveTheProgram) {
  for (std::string_view ok : {"https://example.com/x", "HTTP://example.com", "mailto:someone@example.com"})
    EXPECT_TRUE(is_external_link(ok)) << ok;
  for (std::string_view no : {"file:///etc/passwd", "quillary://localhost/", "javascript:alert(1)", "-https://x",
                              "data:text/html,x", "smb://host/share", "", "https:/"})
    EXPECT_FALSE(is_external_link(no)) << no;
}

}  // namespace
}  // namespace quill
