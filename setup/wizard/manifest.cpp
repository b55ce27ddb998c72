#include "wizard/manifest.hpp"

#include <array>

#include "manifest/capabilities.hpp"

namespace quill::setup {

namespace {

constexpr std::array<std::string_view, 3> kOwnWindow{"plugin:window|minimize", "plugin:window|close",
                                                     "plugin:window|start_dragging"};

}  // namespace

std::span<const Capability> setup_capabilities() {
  // The shell's combined default set is the one the main program's page holds too.
  static const std::array<Capability, 2> caps{{
      {.window = "main", .local_only = true, .commands = manifest::granted_commands()},
      {.window = "main", .local_only = true, .commands = kOwnWindow},
  }};
  return caps;
}

ShellSettings generate_setup_context(const EmbeddedFileTable& files, const std::string& webview_dir) {
  ShellSettings s;
  s.app_name = kSetupIdentity.product_name;
  s.app_version = kSetupIdentity.version;
  s.identifier = kSetupIdentity.identifier;
  s.scheme = "quillary-setup";
  s.bridge_name = "setupBridge";
  // The folder dialog comes with the shell's dialog extension, whose dialogs the page
  // is not granted: its alert and confirm are refused.
  s.dialog_extension = true;
  s.webview_data_dir = webview_dir;
  s.window = WindowSettings{
      .label = "main",
      .url = "index.html",
      .title = "Quillary Setup",
      .width = 980,
      .height = 620,
      .center = true,
      .maximized = false,
      .resizable = false,
      .maximizable = false,
      .decorated = false,
      .transparent = true,
      .background = {0, 0, 0, 0},
  };
  s.files = &files;
  s.capabilities = setup_capabilities();
  return s;
}

}  // namespace quill::setup
