// The setup program's entry: checks for the web view, builds its manifest on a
// short-lived thread with an 8 MiB stack and runs the window's event loop.
#include <gtk/gtk.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "common/places.hpp"
#include "installed_size.hpp"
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

constexpr std::size_t kStartupStack = 8 * 1024 * 1024;
constexpr const char* kWebKitPackage = "libwebkit2gtk-4.1-0";

struct StartupJob {
  std::string webview_dir;
  std::optional<ShellSettings> settings;
};

void* startup_main(void* arg) {
  auto* job = static_cast<StartupJob*>(arg);
  try {
    job->settings = generate_setup_context(quill_setup_page_files, job->webview_dir);
  } catch (...) {
  }
  return nullptr;
}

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

  StartupJob job{webview_dir(), std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kStartupStack) != 0 ||
      pthread_create(&thread, &attr, startup_main, &job) != 0) {
    std::cerr << "failed to create the start-up thread with an 8 MiB stack\n";
    return 101;
  }
  pthread_attr_destroy(&attr);
  pthread_setname_np(thread, "setup-context");
  pthread_join(thread, nullptr);
  if (!job.settings) {
    std::cerr << "the generated setup manifest failed while being created\n";
    return 101;
  }
  ShellSettings settings = std::move(*job.settings);
  settings.automation = automation;
  settings.paint_icon = paint_setup_icon;
  EventChannel events;
  settings.events = &events;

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

  TaskPool pool;
  const InvokeHandler handler = [&](Invoke& call) { return setup_invoke_handler(call, ctx, pool); };
  try {
    run_shell(settings, handler, pool);
  } catch (const ShellBuildError& e) {
    std::cerr << "error while running Quillary Setup: " << e.what() << '\n';
    return 101;
  } catch (const ShellSetupError& e) {
    std::cerr << "Failed to setup app: " << e.what() << '\n';
    return 101;
  }
  return 0;
}
