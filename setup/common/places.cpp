#include "common/places.hpp"

#include <cstdlib>
#include <fstream>

namespace quill::setup {

namespace {

std::string env_absolute(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string under_home(const char* var, const char* fallback) {
  std::string v = env_absolute(var);
  if (!v.empty()) return v;
  const std::string home = home_dir();
  return home.empty() ? std::string() : join_path(home, fallback);
}

}  // namespace

std::string join_path(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::string home_dir() {
  const char* v = std::getenv("HOME");
  return v ? std::string(v) : std::string();
}

std::string data_home() { return under_home("XDG_DATA_HOME", ".local/share"); }
std::string config_home() { return under_home("XDG_CONFIG_HOME", ".config"); }
std::string cache_home() { return under_home("XDG_CACHE_HOME", ".cache"); }

std::string default_install_dir() { return join_path(data_home(), kProduct); }

namespace {
// A file under a base folder; "" when there is no base folder (no home).
std::string under(const std::string& base, const std::string& rest) {
  return base.empty() ? std::string() : join_path(base, rest);
}
}  // namespace

std::string record_path(const std::string& product) {
  return under(config_home(), "tessaly-studio/installs/" + product + ".json");
}

std::string autostart_entry_path() { return under(config_home(), std::string("autostart/") + kEntryName); }

std::string applications_entry_path() { return under(data_home(), std::string("applications/") + kEntryName); }

std::optional<std::string> desktop_dir() {
  const std::string home = home_dir();
  const std::string config = config_home();
  if (!config.empty()) {
    std::ifstream dirs(join_path(config, "user-dirs.dirs"));
    for (std::string line; std::getline(dirs, line);) {
      const std::string key = "XDG_DESKTOP_DIR=\"";
      if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
      std::string value = line.substr(key.size(), line.size() - key.size() - 1);
      if (value.rfind("$HOME", 0) == 0) {
        if (home.empty()) break;
        value = home + value.substr(5);
      }
      if (!value.empty() && value.front() == '/') return value;
      break;
    }
  }
  if (home.empty()) return std::nullopt;
  return join_path(home, "Desktop");
}

std::optional<std::string> desktop_entry_path() {
  auto dir = desktop_dir();
  if (!dir) return std::nullopt;
  return join_path(*dir, kEntryName);
}

}  // namespace quill::setup
