// The GTK folder chooser, opened on the UI thread's loop for a worker that waits.
#pragma once

#include <optional>
#include <string>

namespace quill::setup {

// Blocks the calling worker (never the UI thread) until the user closes the dialog.
std::optional<std::string> choose_folder_blocking(const std::string& start, const std::string& title);

}  // namespace quill::setup
