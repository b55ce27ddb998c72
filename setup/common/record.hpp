// The install records. The product record, one JSON file per product under the
// user's config folder, names the current install (location, version,
// uninstaller). Each install folder also keeps its own copy, which lists the files
// the installer put there: only those are ever replaced or removed.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// The record's JSON object, read only from a plain file (never through a link);
// none when it cannot be read or is no object.
std::optional<nlohmann::json> read_record_object(const std::string& record_file);

// True when a recorded `InstallLocation` names `resolved_folder` (after cleaning
// and resolving it).
bool records_folder(const nlohmann::json& record, const std::string& resolved_folder);

// What the records say about an install folder (resolved).
struct FolderOwnership {
  bool foreign_record = false;  // a file by the folder record's name that is no record of ours
  std::set<std::string> names;  // the files the installer put there
  std::string main_binary;      // the recorded program file's name; "" when none
};

// From the folder's own record; else, for an install made before folders kept one,
// from the product record when it records this folder (its listed files, or the
// standard ones with its main binary).
FolderOwnership folder_ownership(const std::string& resolved_folder);

// The names that stop an install into the folder: a program file or uninstaller
// (or folder record) there that the installer did not put there.
std::vector<std::string> names_in_the_way(const std::string& resolved_folder);

// Writes the record whole: to a private temporary file beside it, then renamed
// into place; a partly written temporary file is removed. Returns 0 or an errno.
int write_record(const std::string& record_file, const nlohmann::ordered_json& record);

// Writes `text` to `path` through "<path>.tmp-<pid>" renamed into place, with
// `mode`; creates the parent folder. Returns 0 or an errno.
int write_file_atomic(const std::string& path, const std::string& text, unsigned mode);

}  // namespace quill::setup
