/*
 * Builds the shell's settings from the compiled-in identity plus fixed main-window values. Every
 * field not set here keeps its ShellSettings default: no dialog extension, no downloads, no
 * automation and no before_window check.
 */
#include "manifest/context.hpp"

#include "manifest/capabilities.hpp"

namespace quill::manifest {

Context generate_context(const EmbeddedFileTable& files) {
  Context c{.identity = kIdentity, .shell = {}};
  ShellSettings& s = c.shell;
  s.app_name = kIdentity.product_name;
  s.app_version = kIdentity.version;
  s.identifier = kIdentity.identifier;
  s.scheme = "quillary";
  s.window = WindowSettings{
      .label = "main",
      .url = "index.html",
      .title = std::string(kIdentity.product_name),
      .width = 1600,
      .height = 1000,
      .min_width = 1200,
      .min_height = 720,
      .center = true,
      .maximized = true,
      .resizable = true,
      .background = {7, 7, 9, 255},
  };
  // Only the address is stored, so the caller's table must outlive the returned Context.
  s.files = &files;
  s.capabilities = capabilities();
  return c;
}

}  // namespace quill::manifest
