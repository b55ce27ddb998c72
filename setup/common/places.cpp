/*
 * Resolves where the setup reads and writes things for the current user, following the XDG
 * base-directory rules. Each base folder comes from its variable only when that holds an absolute
 * path, else from a fixed folder under $HOME, else it is "". The record, launcher and autostart
 * paths are built on these bases through under(), so a missing home makes each of them "".
 * desktop_dir() tries the user-dirs file, then $XDG_DESKTOP_DIR, then ~/Desktop. resolved_folder()
 * and refused_install_place() give folders one canonical spelling so that they can be compared,
 * and keep the root and the home folder from ever being chosen.
 */
#include "common/places.hpp"

#include <cstdlib>
#include <filesystem>

namespace quill::setup {

namespace {

// A relative or unset variable yields "", so XDG_DATA_HOME=share counts as unset and the home
// fallback is used instead.
std::string env_absolute(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

// With HOME=/home/a and XDG_CONFIG_HOME unset, config_home() gives "/home/a/.config"; with HOME
// unset as well it gives "".
std::string under_home(const char* var, const char* fallback) {
  std::string v = env_absolute(var);
  if (!v.empty()) return v;
  const std::string home = home_dir();
  return home.empty() ? std::string() : join_path(home, fallback);
}

}  // namespace

// Only the last character of `a` is checked: ("/a/", "b") and ("/a", "b") both give "/a/b". An
// empty `a` returns `b` unchanged.
std::string join_path(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

// HOME is taken as it stands; unlike the XDG variables, it is not required to be absolute.
std::string home_dir() {
  const char* v = std::getenv("HOME");
  return v ? std::string(v) : std::string();
}

std::string data_home() { return under_home("XDG_DATA_HOME", ".local/share"); }
std::string config_home() { return under_home("XDG_CONFIG_HOME", ".config"); }
std::string cache_home() { return under_home("XDG_CACHE_HOME", ".cache"); }

// With no data home this is the bare relative product name, which resolved_folder() later rejects
// because it does not start with "/".
std::string default_install_dir() { return join_path(data_home(), kProduct); }

namespace {
// A file under a base folder; "" when there is no base folder (no home).
std::string under(const std::string& base, const std::string& rest) {
  return base.empty() ? std::string() : join_path(base, rest);
}
}  // namespace

// The product name goes into the path unchecked, so callers pass only the fixed product constants.
std::string record_path(const std::string& product) {
  return under(config_home(), "tessaly-studio/installs/" + product + ".json");
}

std::string autostart_entry_path() { return under(config_home(), std::string("autostart/") + kEntryName); }

std::string applications_entry_path() { return under(data_home(), std::string("applications/") + kEntryName); }

namespace {

// At least one character is kept, so "/" stays "/" and "//" becomes "/"; "/a//" becomes "/a".
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// The home folder is checked first, because every fallback below and the final "turned off" test
// depend on it.
std::optional<std::string> desktop_dir() {
  const std::string home = home_dir();
  if (home.empty()) return std::nullopt;
  std::optional<std::string> dir;
  if (const std::string config = config_home(); !config.empty()) {
    // The user-dirs file is read from the config home; only when it yields no desktop folder are
    // the environment and ~/Desktop tried.
    dir = user_dir_from_user_dirs(read_user_dirs_file(config), "XDG_DESKTOP_DIR", home);
  }
  if (!dir) {
    const std::string named = env_absolute("XDG_DESKTOP_DIR");
    dir = named.empty() ? join_path(home, "Desktop") : without_trailing_slashes(named);
  }
  // user-dirs turns a folder off by naming the home folder for it.
  if (without_trailing_slashes(*dir) == without_trailing_slashes(home)) return std::nullopt;
  return dir;
}

// weakly_canonical resolves links, "." and ".." through the part that exists and leaves the rest
// as written. For example, "/opt/x/../y/" becomes "/opt/y" when /opt exists. The trailing slash is
// stripped last so that "/a/" and "/a" compare equal.
std::optional<std::string> resolved_folder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return std::nullopt;
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  return without_trailing_slashes(resolved.lexically_normal().string());
}

// Expects a folder already passed through resolved_folder(). Without a home only "/" is refused.
// The home is resolved the same way, so a home reached through a link still matches.
bool refused_install_place(const std::string& resolved) {
  if (resolved == "/") return true;
  const std::string home = home_dir();
  if (home.empty()) return false;
  const auto resolved_home = resolved_folder(home);
  return resolved_home && *resolved_home == resolved;
}

// Yields none exactly when desktop_dir() does, that is, without a home or when the desktop is
// turned off.
std::optional<std::string> desktop_entry_path() {
  auto dir = desktop_dir();
  if (!dir) return std::nullopt;
  return join_path(*dir, kEntryName);
}

}  // namespace quill::setup
