// The desktop shell: one native window holding a WebKitGTK web view, the custom
// scheme that serves the embedded files and carries the bridge, the page bridge
// itself, the shell's own "plugin:" commands under their grants, and the hand-off
// of every other call to the host's dispatcher. It knows nothing of what the
// commands do, so any program built on it brings its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "shell/embedded_files.hpp"
#include "shell/events.hpp"
#include "shell/grants.hpp"
#include "shell/invoke.hpp"
#include "shell/program_exit.hpp"
#include "shell/task_pool.hpp"

typedef struct _cairo cairo_t;  // as cairo.h names it; the icon painter draws through it

namespace quill {

struct Rgba {
  uint8_t r, g, b, a;
};

struct WindowSettings {
  std::string label;
  std::string url;  // relative to the application origin
  std::string title;
  int width = 800, height = 600;  // size when restored
  int min_width = 0, min_height = 0;
  bool center = true;
  bool maximized = false;
  bool resizable = true;
  bool maximizable = true;              // false: the maximize toggle does nothing
  bool decorated = true;                // false: no system title bar or border
  bool transparent = false;             // window and web view let the desktop show through
  Rgba background{255, 255, 255, 255};  // painted before the first page renders
};

struct ShellSettings {
  std::string app_name;
  std::string app_version;
  std::string identifier;  // names the web view's profile folder under XDG_DATA_HOME
  std::string scheme;      // application origin is "<scheme>://localhost"
  WindowSettings window;
  const EmbeddedFileTable* files = nullptr;
  std::span<const Capability> capabilities;
  std::function<void(cairo_t*, int size)> paint_icon;  // draws the window icon at size × size
  bool automation = false;                             // allow WebKitWebDriver to drive the window
  // A second start with the same identifier (in the same desktop session) brings this
  // window to the front, and the second program ends with ShellForwarded.
  bool single_instance = false;
  // Runs once the display is open, before the window is made; a returned text refuses
  // the start: it is shown to the user and run_shell ends with ShellRefused.
  std::function<std::optional<std::string>()> before_window;
  std::string bridge_name = "hostBridge";  // the page's global bridge object
  // True for a program that carries the shell's dialog extension: the page's alert,
  // confirm and prompt become the extension's dialog commands ("plugin:dialog|..."),
  // shown only where the window's grants allow them and otherwise refused without a
  // word (alert returns, confirm answers false, prompt null). False: WebKit's own
  // dialogs, as in a browser.
  bool dialog_extension = false;
  // True: a page's download (a link with a download name) is saved in the user's
  // download folder under a free name, and `events` tells the page how it ended:
  // "download-finished" {name, path} or "download-failed" {name, error}, name being
  // the one the page gave. False: WebKit's own handling.
  bool downloads = false;
  // Where the web view keeps its profile; empty: folders named by the identifier
  // under the user's data and cache folders.
  std::string webview_data_dir;
  EventChannel* events = nullptr;  // host events to the page, when the program sends any
};

// Another program of the same identifier runs; it was asked to show its window.
struct ShellForwarded {};
// The start was refused by `before_window`; what() is the text the user was shown.
struct ShellRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The shell could not be built (no display, no web context).
struct ShellBuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The application could not be set up (window or web view not created).
struct ShellSetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string application_origin(const ShellSettings& settings);

// Opens the window and runs the event loop on the calling (main) thread until the
// window closes. Commands the dispatcher takes run on `pool`.
void run_shell(const ShellSettings& settings, const InvokeHandler& invoke_handler, TaskPool& pool);

// run_shell with its ends (the exceptions above) told as an outcome.
ShellOutcome run_shell_until_closed(const ShellSettings& settings, const InvokeHandler& invoke_handler,
                                    TaskPool& pool) noexcept;

}  // namespace quill
