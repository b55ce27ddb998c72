// The shell's own commands ("plugin:<family>|<command>") that this shell answers,
// run on the main loop after the grants allowed them. Granted commands it does not
// carry are answered with a plain failure.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "shell/command.hpp"
#include "shell/webview_shell.hpp"

namespace quill {

CommandReply run_shell_command(const ShellSettings& settings, GtkWidget* window, std::string_view name);

}  // namespace quill
