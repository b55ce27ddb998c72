// The folder rules behind pick_dir and free_space.
#pragma once

#include <optional>
#include <string>

namespace quill::setup {

// `path` itself when it is an existing folder, else its nearest ancestor that is
// one, dropping one component at a time; none when no component is left.
std::optional<std::string> existing_folder_of(const std::string& path);

// The install folder for a folder the user picked: unchanged when its last
// component is "Quillary" (ASCII case ignored), else that folder joined with
// "Quillary" (the root gives "/Quillary").
std::string install_folder_for_pick(const std::string& picked);

}  // namespace quill::setup
