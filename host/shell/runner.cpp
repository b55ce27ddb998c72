#include "shell/runner.hpp"

#include <gtk/gtk.h>

#include <iostream>
#include <variant>

#include "shell/program_exit.hpp"
#include "shell/startup_thread.hpp"
#include "shell/webview_loader.hpp"

namespace quill {

namespace {

int finish(const ProgramExit& exit) {
  if (!exit.message.empty()) std::cerr << exit.message << '\n';
  return exit.code;
}

// Standard error is not seen when the program starts from a menu: with a display,
// the user is also shown the text in a message box.
void show_error(const std::string& text) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Error");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

int run_program(const Program& program) {
  auto built = build_on_startup_thread(program.settings);
  if (auto* failed = std::get_if<ProgramExit>(&built)) return finish(*failed);
  const ShellSettings& settings = std::get<ShellSettings>(built);

  const auto webview = load_webview();
  if (const auto* missing = std::get_if<WebviewMissing>(&webview)) {
    const std::string text = missing_runtime_text(program.name);
    std::cerr << text << " (" << missing->detail << ")\n";
    show_error(text);
    return kStartFailedExitCode;
  }
  if (const auto* broken = std::get_if<WebviewBroken>(&webview))
    return finish({kStartFailedExitCode, "the web view module could not be loaded: " + broken->detail});
  const WebviewEntry run_webview = std::get<WebviewEntry>(webview);

  TaskPool pool;  // declared before the window opens, joined after it closed
  const std::span<const Command> commands = program.commands;
  const InvokeHandler handler = [commands, &pool](Invoke& call) { return dispatch(commands, call, pool); };
  ShellOutcome outcome;
  run_webview(&settings, &handler, &pool, &outcome);
  return finish(exit_for(outcome, program.build_failure));
}

}  // namespace quill
