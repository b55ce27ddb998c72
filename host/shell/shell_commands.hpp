// The shell's own commands ("plugin:<family>|<command>") that this shell carries, as
// a command table over one window. Each reads or changes the window, which GTK allows
// on the event loop only, so every row answers at once. They run after the grants
// allowed the name; a granted command the shell does not carry is answered with a
// plain failure.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "shell/command_table.hpp"
#include "shell/webview_shell.hpp"

namespace quill {

// The table over `window`; `settings` and the window must outlive it.
std::vector<Command> shell_commands(const ShellSettings& settings, GtkWidget* window);

}  // namespace quill
