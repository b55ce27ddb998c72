// The setup program's entry: checks for the web view, then hands its manifest and
// command table to the shell's program runner.
#include <gtk/gtk.h>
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
extern "C" const unsigned char quill_setup_package[];
extern "C" const unsigned char quill_setup_package_end[];

namespace {

using namespace quill;
using namespace quill::setup;

constexpr const char* kWebKitPackage = "libwebkit2gtk-4.1-0";

// The web view's helper programs come with its library; without them no window can
// show a page. Named with the Debian package that brings them.
bool webview_runtime_present() {
  struct stat st {};
  return ::stat(QUILL_WEBKIT_HELPER, &st) == 0;
}

void report_missing_runtime() {
  const std::string text = std::string("Could not find the WebKitGTK web view. Install the Debian package ") +
                           kWebKitPackage + " (sudo apt install " + kWebKitPackage +
                           "), then start Quillary Setup again.";
  std::cerr << text << '\n';
  if (gtk_init_check(nullptr, nullptr)) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Error");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
}

// The web view's data: a private folder under the user's cache folder (a shared
// temporary folder would let another user prepare it).
std::string webview_dir() {
  const std::string cache = cache_home();
  const std::string base = cache.empty() ? std::string() : join_path(cache, "quillary-setup-webview");
  if (!base.empty()) {
    ::mkdir(cache.c_str(), 0700);
    ::mkdir(base.c_str(), 0700);
  }
  return base;
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << kSetupIdentity.product_name << ' ' << kSetupIdentity.version << '\n';
      return 0;
    }
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }

  if (!webview_runtime_present()) {
    report_missing_runtime();
    return 101;
  }

  EventChannel events;
  const SetupContext ctx{
      .version = std::string(kSetupIdentity.version),
      .installed_size_text = QUILL_INSTALLED_SIZE,
      .package = std::span<const unsigned char>(
          quill_setup_package, static_cast<std::size_t>(quill_setup_package_end - quill_setup_package)),
      .emit_step =
          [&events](int step) {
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
