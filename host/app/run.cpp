#include "app/run.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <iostream>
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
#include "shell/runner.hpp"

namespace quill {

namespace {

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

  files::DataFolderLock folder_lock;  // held until the window has closed
  EventChannel events;
  const Program program{
      .name = manifest::kIdentity.product_name,
      .build_failure = "error while building the application",
      .settings =
          [&] {
            ShellSettings s = manifest::generate_context(quill_embedded_files).shell;
            s.automation = request.automation;
            s.paint_icon = paint_icon;
            // Exports are downloads: they land in the user's download folder, and the page
            // learns the path it names.
            s.downloads = true;
            s.events = &events;
            // One program per journal: a second start shows the first window; a program in
            // another session on the same folder is refused before it reads or writes anything.
            s.single_instance = true;
            s.before_window = [&folder_lock]() -> std::optional<std::string> {
              auto taken = files::lock_data_folder();
              if (auto* refusal = std::get_if<std::string>(&taken)) return *refusal;
              folder_lock = std::move(std::get<files::DataFolderLock>(taken));
              if (!folder_lock.warning().empty()) show_warning(folder_lock.warning());
              return std::nullopt;
            };
            return s;
          },
      .commands = host_commands(),
  };
  return run_program(program);
}

}  // namespace quill
