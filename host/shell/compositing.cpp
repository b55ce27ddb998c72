/*
 * Scans a device folder for an entry named renderD*; an open or read error ends the scan and
 * counts as no GPU.
 */
#include "shell/compositing.hpp"

#include <string>
#include <system_error>

namespace quill {

Compositing compositing_for(const std::filesystem::path& dri_dir) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD")) return Compositing::automatic;
  return Compositing::off;
}

}  // namespace quill
