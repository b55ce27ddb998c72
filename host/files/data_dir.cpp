#include "files/data_dir.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/failure.hpp"

namespace quill::files {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// The shell-quoted value of a user-dirs line: "..." with backslash escapes.
std::optional<std::string> unquote(std::string_view v) {
  if (v.size() < 2 || v.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      out += v[++i];
    } else if (v[i] == '"') {
      return out;
    } else {
      out += v[i];
    }
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<std::string> documents_from_user_dirs(std::string_view text, std::string_view home) {
  std::optional<std::string> found;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    if (l.substr(0, key.size()) != key) continue;
    std::optional<std::string> value = unquote(l.substr(key.size()));
    if (!value) continue;
    if (value->rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      *value = std::string(home) + value->substr(5);
    } else if (value->empty() || value->front() != '/') {
      continue;  // only "$HOME/..." and absolute paths are meaningful
    }
    found = std::move(*value);  // the last assignment wins, as when the file is sourced
  }
  return found;
}

std::optional<std::string> documents_dir() {
  const std::optional<std::string> home = env("HOME");
  const std::string config = env("XDG_CONFIG_HOME").value_or(home ? *home + "/.config" : std::string());
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      if (auto docs = documents_from_user_dirs(text.str(), home.value_or(""))) return docs;
    }
  }
  if (!home) return std::nullopt;
  return *home + "/Documents";
}

std::string choose_data_dir() {
  if (auto custom = env("FH_DATA_DIR")) return *custom;
  const std::optional<std::string> docs = documents_dir();
  if (!docs) throw Failure("unknown path");
  std::error_code ec;
  const std::string earlier = *docs + "/Fernhollow";
  if (fs::is_directory(earlier, ec)) return earlier;
  return *docs + "/Quillary";
}

std::string data_dir() {
  std::string dir = choose_data_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw Failure(system_error_text(ec.value()));
  // create_directories says nothing when a file already holds the name.
  if (!fs::is_directory(dir, ec)) throw Failure(system_error_text(ENOTDIR));
  return dir;
}

Fd open_data_dir() {
  const std::string dir = data_dir();
  Fd folder(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) throw Failure(system_error_text(errno));
  return folder;
}

}  // namespace quill::files
