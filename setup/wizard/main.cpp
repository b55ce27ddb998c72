// The setup program's entry: hands its manifest and command table to the shell's
// program runner.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "common/places.hpp"
#include "installed_size.hpp"
#include "shell/runner.hpp"
#include "shell/webview_shell.hpp"
#include "wizard/commands.hpp"
#include "wizard/folder_dialog.hpp"
#include "wizard/icon.hpp"
#include "wizard/manifest.hpp"

extern const quill::EmbeddedFileTable quill_setup_page_files;
// The package bytes lie between this symbol and the end symbol below, so its length is their
// difference and an empty package gives an empty span.
extern "C" const unsigned char quill_setup_package[];
extern "C" const unsigned char quill_setup_package_end[];

namespace {

using namespace quill;
using namespace quill::setup;

// The web view's data: a private folder under the user's cache folder (a shared
// temporary folder would let another user prepare it).
std::string webview_dir() {
  const std::string cache = cache_home();
  const std::string base = cache.empty() ? std::string() : join_path(cache, "quillary-setup-webview");
  // An empty cache path leaves the result empty and creates nothing; mkdir failures are ignored,
  // and an existing folder keeps its current mode.
  if (!base.empty()) {
    ::mkdir(cache.c_str(), 0700);
    ::mkdir(base.c_str(), 0700);
  }
  return base;
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  // "--version" prints and exits wherever it appears, before any window opens; other unknown
  // arguments are ignored.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << kSetupIdentity.product_name << ' ' << kSetupIdentity.version << '\n';
      return 0;
    }
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }

  // The step callback and the settings hold this channel by reference and by address, so it must
  // live until run_program returns.
  EventChannel events;
  const SetupContext ctx{
      .version = std::string(kSetupIdentity.version),
      .installed_size_text = QUILL_INSTALLED_SIZE,
      .package = std::span<const unsigned char>(
          quill_setup_package, static_cast<std::size_t>(quill_setup_package_end - quill_setup_package)),
      .emit_step =
          [&events](int step) {
            // Each install step reaches the page as an "install-step" event carrying {"step": n}.
            events.emit("install-step", nlohmann::json{{"step", step}});
          },
      .choose_folder = [](const std::string& start) { return choose_folder_blocking(start, "Install Quillary in"); },
  };
  const std::vector<Command> commands = setup_commands(ctx);
  const Program program{
      .name = kSetupIdentity.product_name,
      .build_failure = "error while running Quillary Setup",
      .settings =
          [&] {
            // The web view folder is made only when the runner calls this settings function, not
            // when the program is built.
            ShellSettings s = generate_setup_context(quill_setup_page_files, webview_dir());
            s.automation = automation;
            s.paint_icon = paint_setup_icon;
            s.events = &events;
            return s;
          },
      .commands = commands,
  };
  return run_program(program);
}
