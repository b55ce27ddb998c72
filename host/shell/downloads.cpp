#include "shell/downloads.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quill {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The shell-quoted value of a user-dirs line: "..." with backslash escapes.
std::optional<std::string> unquote(std::string_view v) {
  if (v.size() < 2 || v.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size())
      out += v[++i];
    else if (v[i] == '"')
      return out;
    else
      out += v[i];
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> download_dir_from(std::string_view env_value, std::string_view user_dirs_text,
                                             std::string_view home) {
  if (!env_value.empty() && env_value.front() == '/') return std::string(env_value);
  std::optional<std::string> found;
  std::istringstream lines{std::string(user_dirs_text)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    if (l.substr(0, key.size()) != key) continue;
    std::optional<std::string> value = unquote(l.substr(key.size()));
    if (!value) continue;
    if (value->rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      *value = std::string(home) + value->substr(5);
    } else if (value->empty() || value->front() != '/') {
      continue;
    }
    found = std::move(*value);
  }
  if (found) return found;
  if (home.empty()) return std::nullopt;
  return std::string(home) + "/Downloads";
}

std::optional<std::string> download_dir() {
  const std::string home = env("HOME");
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  std::string text;
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  return download_dir_from(env("XDG_DOWNLOAD_DIR"), text, home);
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
  const bool has_ext = dot != std::string::npos && dot > 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  const std::string ext = has_ext ? name.substr(dot) : "";
  for (int n = 1;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace quill
