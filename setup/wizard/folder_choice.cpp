/*
 * Path rules used by pick_dir and free_space. existing_folder_of walks up from a path to the
 * nearest folder on disk, and install_folder_for_pick names the install folder for a folder the
 * user picked.
 */
#include "wizard/folder_choice.hpp"

#include <filesystem>

namespace quill::setup {

std::optional<std::string> existing_folder_of(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  for (;;) {
    // Errors from the check go to ec and count as "not a folder", so an unreadable component is
    // walked past.
    if (!p.empty() && std::filesystem::is_directory(p, ec)) return p.string();
    if (!p.has_relative_path()) return std::nullopt;  // nothing left to drop (empty or the root)
    std::filesystem::path parent = p.parent_path();
    // "a/b/" names "a/b": its parent_path is "a/b" once more; drop the separator first.
    if (parent == p) parent = p.string().substr(0, p.string().size() - 1);
    if (parent.empty()) return std::nullopt;
    p = parent;
  }
}

std::string install_folder_for_pick(const std::string& picked) {
  std::string folder = picked;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string_view want = "quillary";
  bool same = last.size() == want.size();
  // Only A–Z are folded, so "QUILLARY" matches while a non-ASCII look-alike letter does not.
  for (std::size_t i = 0; same && i < last.size(); ++i) {
    char c = last[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    same = c == want[i];
  }
  if (same) return folder;
  return folder == "/" ? "/Quillary" : folder + "/Quillary";
}

}  // namespace quill::setup
