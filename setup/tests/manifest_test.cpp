// The setup's manifest: its window and exactly the grants its page needs.
#include "wizard/manifest.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quill::setup {
namespace {

TEST(SetupManifest, FramelessTransparentFixedWindow) {
  // An empty file table, so the settings tested here do not depend on any embedded page.
  const EmbeddedFileTable files{};
  const ShellSettings s = generate_setup_context(files, "/tmp/webview");
  EXPECT_EQ(s.app_name, "Quillary Setup");
  EXPECT_EQ(s.app_version, "0.9.3");
  EXPECT_EQ(s.identifier, "com.tessalystudio.quillary.setup");
  EXPECT_EQ(s.bridge_name, "setupBridge");
  EXPECT_EQ(s.webview_data_dir, "/tmp/webview");
  EXPECT_TRUE(s.dialog_extension);
  const WindowSettings& w = s.window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Quillary Setup");
  // Comparing a pair checks both sizes at once, and a failure shows both.
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(980, 620));
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.resizable || w.maximizable || w.decorated || w.maximized);
  EXPECT_TRUE(w.transparent);
}

TEST(SetupManifest, DefaultSetAndTheOwnWindowOperationsOnly) {
  const auto caps = setup_capabilities();
  std::set<std::string_view> all;
  // The set merges commands that appear in several capabilities, so 95 counts distinct commands.
  for (const Capability& c : caps) all.insert(c.commands.begin(), c.commands.end());
  EXPECT_EQ(all.size(), 95u);
  // The defaults ask for the window's own call in "main". The last two checks change one of these
  // at a time.
  const auto allowed = [&](std::string_view cmd, bool own = true, std::string_view window = "main") {
    return is_granted(caps, window, own, cmd);
  };
  for (std::string_view ok : {"plugin:window|minimize", "plugin:window|close", "plugin:window|start_dragging",
                              "plugin:window|internal_toggle_maximize", "plugin:app|version", "plugin:event|listen"})
    EXPECT_TRUE(allowed(ok)) << ok;
  for (std::string_view refused :
       {"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:dialog|ask",
        "plugin:dialog|confirm", "plugin:window|set_size", "plugin:window|set_position", "plugin:window|set_title",
        "plugin:window|maximize", "plugin:window|hide", "plugin:webview|create_webview", "plugin:app|exit", "info",
        "install"})
    EXPECT_FALSE(allowed(refused)) << refused;
  // The same command is refused when the call is not the window's own, or when it comes from a
  // window labelled other than "main".
  EXPECT_FALSE(allowed("plugin:window|close", /*own=*/false));
  EXPECT_FALSE(allowed("plugin:window|close", true, "other"));
}

}  // namespace
}  // namespace quill::setup
