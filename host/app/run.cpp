#include "app/run.hpp"

#include <gtk/gtk.h>
#include <pthread.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/dispatch.hpp"
#include "app/embedded.hpp"
#include "app/icon.hpp"
#include "files/data_lock.hpp"
#include "manifest/context.hpp"

namespace quill {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<manifest::Context> context;
  std::string fault;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context = manifest::generate_context(quill_embedded_files);
  } catch (const std::exception& e) {
    job->fault = e.what();
  } catch (...) {
    job->fault = "unknown fault";
  }
  return nullptr;
}

// Builds the manifest on a short-lived thread with an 8 MiB stack; exits 101 if it cannot.
manifest::Context build_context() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStack) != 0 ||
      pthread_create(&thread, &attr, context_thread_main, &job) != 0) {
    std::cerr << "unable to create thread with 8MiB stack\n";
    std::exit(101);
  }
  pthread_attr_destroy(&attr);
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::cerr << "creating the generated context panicked: " << job.fault << '\n';
    std::exit(101);
  }
  return std::move(*job.context);
}

// Said once, before the window opens, the way a refused start is shown; the program then goes on.
void show_warning(const std::string& text) {
  std::cerr << text << '\n';
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  const StartRequest request = read_command_line(args);
  switch (request.action) {
    case StartAction::help:
      std::cout << usage_text(manifest::kIdentity.product_name);
      return 0;
    case StartAction::version:
      std::cout << manifest::kIdentity.product_name << ' ' << manifest::kIdentity.version << '\n';
      return 0;
    case StartAction::refuse:
      std::cerr << manifest::kIdentity.product_name << ": " << request.refusal << '\n';
      return kUsageExitCode;
    case StartAction::run:
      break;
  }
  const bool automation = request.automation;

  manifest::Context context = build_context();
  context.shell.automation = automation;
  context.shell.paint_icon = paint_icon;
  // One program per journal: a second start shows the first window; a program in
  // another session on the same folder is refused before it reads or writes anything.
  context.shell.single_instance = true;
  files::DataFolderLock folder_lock;
  context.shell.before_window = [&folder_lock]() -> std::optional<std::string> {
    auto taken = files::lock_data_folder();
    if (auto* refusal = std::get_if<std::string>(&taken)) return *refusal;
    folder_lock = std::move(std::get<files::DataFolderLock>(taken));
    if (!folder_lock.warning().empty()) show_warning(folder_lock.warning());
    return std::nullopt;
  };

  TaskPool pool;  // declared before the shell runs, joined after the window closes
  const InvokeHandler handler = [&pool](Invoke& call) { return invoke_handler(call, pool); };
  try {
    run_shell(context.shell, handler, pool);
  } catch (const ShellForwarded&) {
    return 0;
  } catch (const ShellRefused&) {
    return kRefusedExitCode;
  } catch (const ShellBuildError& e) {
    std::cerr << "error while building the application: " << e.what() << '\n';
    return 101;
  } catch (const ShellSetupError& e) {
    std::cerr << "Failed to setup app: " << e.what() << '\n';
    return 101;
  }
  return 0;
}

}  // namespace quill
