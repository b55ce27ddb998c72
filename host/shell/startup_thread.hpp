// The start-up thread: the manifest is built once, before the application exists,
// on a short-lived thread of its own with an 8 MiB stack.
#pragma once

#include <cstddef>
#include <functional>
#include <variant>

#include "shell/program_exit.hpp"
#include "shell/webview_shell.hpp"

namespace quill {

inline constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

// Runs `build` on the start-up thread and waits for it. A thread that cannot be
// started, or a build that throws, gives the failed start's exit instead.
std::variant<ShellSettings, ProgramExit> build_on_startup_thread(const std::function<ShellSettings()>& build);

}  // namespace quill
