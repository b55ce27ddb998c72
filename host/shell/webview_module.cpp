// The web view module's entry (see webview_entry.hpp).
#include "shell/webview_entry.hpp"

// C linkage and default visibility let the loader find this by kWebviewEntryName through dlsym.
// run_shell_until_closed is noexcept, so the outcome is simply written through the pointer.
extern "C" __attribute__((visibility("default"))) void quill_webview_run(const quill::ShellSettings* settings,
                                                                         const quill::InvokeHandler* invoke_handler,
                                                                         quill::TaskPool* pool,
                                                                         quill::ShellOutcome* outcome) {
  *outcome = quill::run_shell_until_closed(*settings, *invoke_handler, *pool);
}
