// The seam between a program and its web view. Everything that needs WebKitGTK (the
// window, the web view, the scheme, the shell's own commands) is built as a module
// of its own, carried inside the program and loaded only once the WebKitGTK library
// is known to load, so that a missing runtime can be reported instead of stopping
// the program in the dynamic loader.
#pragma once

#include "shell/invoke.hpp"
#include "shell/program_exit.hpp"
#include "shell/task_pool.hpp"
#include "shell/webview_shell.hpp"

namespace quill {

// The module's one entry: run_shell_until_closed behind a C name.
using WebviewEntry = void (*)(const ShellSettings* settings, const InvokeHandler* invoke_handler, TaskPool* pool,
                              ShellOutcome* outcome);
inline constexpr const char* kWebviewEntryName = "quill_webview_run";

}  // namespace quill
