// The per-user install record: one JSON file per product under the user's config
// folder, holding what an uninstall entry holds (location, version, uninstaller).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quill::setup {

struct InstallEntry {
  std::string location;  // cleaned (clean_location)
  std::string version;   // "" when the record has none
};

// The entry of a record file; none when the file cannot be read, is not a JSON
// object or has no text `InstallLocation`. A `DisplayVersion` that is not text
// counts as absent.
std::optional<InstallEntry> read_install_entry(const std::string& record_file);

// The record's raw `InstallLocation` text, if any (for the legacy uninstall).
std::optional<std::string> read_record_text(const std::string& record_file, const char* key);

// Writes the record whole: to a private temporary file beside it, then renamed
// into place; a partly written temporary file is removed. Returns 0 or an errno.
int write_record(const std::string& record_file, const nlohmann::ordered_json& record);

// Writes `text` to `path` through "<path>.tmp-<pid>" renamed into place, with
// `mode`; creates the parent folder. Returns 0 or an errno.
int write_file_atomic(const std::string& path, const std::string& text, unsigned mode);

}  // namespace quill::setup
