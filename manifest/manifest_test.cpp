/*
 * Pins the compiled-in manifest: the identity and main-window values that generate_context
 * produces, and the exact shape of the grants. The grants are 92 distinct commands, with the
 * maximize toggle as the only window-changing one, and they are refused for remote pages and for
 * other windows.
 */
#include <gtest/gtest.h>

#include <set>

#include "manifest/capabilities.hpp"
#include "manifest/context.hpp"

namespace quill::manifest {
namespace {

TEST(Manifest, IdentityAndMainWindow) {
  // An empty table is enough because generate_context keeps only its address; the pointer check
  // below confirms that.
  const EmbeddedFileTable files{};
  const Context c = generate_context(files);
  EXPECT_EQ(c.identity.product_name, "Quillary");
  EXPECT_EQ(c.identity.identifier, "com.pellux.fernhollow");
  EXPECT_EQ(c.identity.version, "0.9.3");
  EXPECT_EQ(c.identity.description.size(), 24u);
  const WindowSettings& w = c.shell.window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Quillary");
  EXPECT_EQ(w.url, "index.html");
  // Tying the four sizes into tuples makes a single failure print all four numbers together.
  EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::make_tuple(1600, 1000, 1200, 720));
  EXPECT_TRUE(w.center && w.maximized);
  EXPECT_EQ(std::make_tuple(w.background.r, w.background.g, w.background.b, w.background.a),
            std::make_tuple(7, 7, 9, 255));
  EXPECT_EQ(c.shell.identifier, "com.pellux.fernhollow");
  EXPECT_EQ(c.shell.files, &files);
  // No dialog extension: the page's confirm ("Delete this screenshot?") is WebKit's own.
  EXPECT_FALSE(c.shell.dialog_extension);
}

TEST(Manifest, GrantsAreTheDefaultSetsAndNothingElse) {
  const auto granted = granted_commands();
  // A set drops repeats, so a size below the array's 92 would mean some command is listed twice.
  EXPECT_EQ(std::set<std::string_view>(granted.begin(), granted.end()).size(), 92u);  // no duplicates
  const auto caps = capabilities();
  const auto allowed = [&](std::string_view cmd, bool own = true) { return is_granted(caps, "main", own, cmd); };
  EXPECT_TRUE(allowed("plugin:app|version"));
  EXPECT_TRUE(allowed("plugin:app|name"));
  EXPECT_TRUE(allowed("plugin:window|is_maximized"));
  EXPECT_TRUE(allowed("plugin:window|internal_toggle_maximize"));
  // Commands outside the list, including one without the "plugin:" prefix, must all be refused.
  for (std::string_view changing :
       {"plugin:window|set_size", "plugin:window|set_position", "plugin:window|close", "plugin:window|hide",
        "plugin:window|minimize", "plugin:window|set_title", "plugin:window|set_always_on_top",
        "plugin:webview|create_webview", "plugin:shell|open", "local_read"})
    EXPECT_FALSE(allowed(changing)) << changing;
  // own=false stands for a page from outside the application origin, which the local_only
  // capability does not cover.
  EXPECT_FALSE(allowed("plugin:app|version", /*own=*/false));  // no grant covers a remote page
  // No capability names the window "other".
  EXPECT_FALSE(is_granted(caps, "other", true, "plugin:app|version"));
}

}  // namespace
}  // namespace quill::manifest
