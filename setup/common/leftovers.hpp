// What a killed install or setup leaves behind, removed on the next run: only what
// carries one of our exact temporary names, never through a link, and never what
// belongs to a process that still runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::setup {

// The setup's private folder for the package it runs, under the cache folder:
// "quillary-setup-<pid>-XXXXXX" holding "quillary-installer".
inline constexpr std::string_view kSetupFolderPrefix = "quillary-setup-";
inline constexpr const char* kSetupPackageName = "quillary-installer";

// The process id in `name` when it is `prefix` followed by a decimal process id and
// nothing else.
std::optional<int> pid_in_name(std::string_view name, std::string_view prefix);

// The setup's pid in the name of one of its private folders: "quillary-setup-<pid>-"
// and six letters or digits. 0 for the older form without a pid
// ("quillary-setup-" and six letters or digits); none for any other name.
std::optional<int> setup_folder_pid(std::string_view name);

// Removes, in `dir`, this user's regular files named "<prefix><pid>" whose process
// no longer runs.
void remove_stale_files(const std::string& dir, const std::vector<std::string>& prefixes);

// Removes the setup's private folders under `cache` that a setup left behind: the
// package in each, then the folder once that leaves it empty. A folder of a setup
// that still runs, or whose package still runs, is kept.
void remove_stale_setup_folders(const std::string& cache);

}  // namespace quill::setup
