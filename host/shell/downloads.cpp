/*
 * Resolves the download folder from the environment and the user-dirs file, reduces a
 * page-suggested name to one plain file name, and numbers that name until the caller's check finds
 * it free.
 */
#include "shell/downloads.hpp"

#include <sys/stat.h>

#include <cstdlib>

#include "shell/user_dirs.hpp"

namespace quill {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::optional<std::string> download_dir_from(std::string_view env_value, std::string_view user_dirs_text,
                                             std::string_view home) {
  // A relative XDG_DOWNLOAD_DIR is ignored and falls through to user-dirs; for example
  // "relative/in" gives <home>/Fichiers in the tests.
  if (!env_value.empty() && env_value.front() == '/') return std::string(env_value);
  std::optional<std::string> found = user_dir_from_user_dirs(user_dirs_text, "XDG_DOWNLOAD_DIR", home);
  if (found) return found;
  if (home.empty()) return std::nullopt;
  return std::string(home) + "/Downloads";
}

std::optional<std::string> download_dir() {
  const std::string home = env("HOME");
  std::string config = env("XDG_CONFIG_HOME");
  // If XDG_CONFIG_HOME is unset or empty, <home>/.config is used instead; with neither set, config
  // stays empty and is still passed on.
  if (config.empty() && !home.empty()) config = home + "/.config";
  return download_dir_from(env("XDG_DOWNLOAD_DIR"), read_user_dirs_file(config), home);
}

std::string plain_download_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of('/');
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string free_download_name(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const auto dot = name.rfind('.');
  // dot > 0 keeps a leading dot as part of the stem, so ".hidden" becomes ".hidden (1)"; only the
  // last dot counts, giving "x.tar (1).gz".
  const bool has_ext = dot != std::string::npos && dot > 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  const std::string ext = has_ext ? name.substr(dot) : "";
  for (int n = 1;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace quill
