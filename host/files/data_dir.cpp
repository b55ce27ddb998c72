#include "files/data_dir.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "files/failure.hpp"
#include "shell/user_dirs.hpp"

namespace quill::files {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::optional<std::string> documents_from_user_dirs(std::string_view text, std::string_view home) {
  return user_dir_from_user_dirs(text, "XDG_DOCUMENTS_DIR", home);
}

std::optional<std::string> documents_dir() {
  const std::optional<std::string> home = env("HOME");
  const std::string config = env("XDG_CONFIG_HOME").value_or(home ? *home + "/.config" : std::string());
  if (auto docs = documents_from_user_dirs(read_user_dirs_file(config), home.value_or(""))) return docs;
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
