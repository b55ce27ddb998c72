/*
 * Finds an older install through its stored record and accepts it only when every check passes.
 * The recorded location must resolve to an existing folder that the install rules allow. Any
 * recorded uninstaller path must resolve to the uninstaller inside that folder, and the program
 * name must be a plain name. Both program and uninstaller must be this user's regular files, and
 * the uninstaller must be executable and an ELF binary. Any failed check gives no install rather
 * than an error.
 */
#include "common/legacy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "common/package_format.hpp"
#include "common/places.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"

namespace quill::setup {

namespace {

bool compiled_program(const std::string& path) {
  static constexpr char kElfMagic[4] = {0x7f, 'E', 'L', 'F'};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  // A file shorter than four bytes reads short and counts as not compiled.
  const bool elf = ::read(fd, magic, 4) == 4 && std::memcmp(magic, kElfMagic, 4) == 0;
  ::close(fd);
  return elf;
}

// The record's text value `key`, cleaned as a location; none when absent or not text.
std::optional<std::string> recorded_path(const nlohmann::json& record, const char* key) {
  auto v = record.find(key);
  if (v == record.end() || !v->is_string()) return std::nullopt;
  return clean_location(v->get<std::string>());
}

}  // namespace

bool own_regular_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

std::optional<LegacyInstall> legacy_install() {
  const auto record = read_record_object(record_path(kLegacyProduct));
  if (!record) return std::nullopt;
  const auto location = recorded_path(*record, "InstallLocation");
  const auto folder = location ? resolved_folder(*location) : std::nullopt;
  std::error_code ec;
  // The error_code overload makes a filesystem error read as "not a folder" instead of throwing.
  if (!folder || refused_install_place(*folder) || !std::filesystem::is_directory(*folder, ec)) return std::nullopt;
  const std::string uninstaller = join_path(*folder, kUninstallName);
  // UninstallString may be absent; when it is present, it must resolve to exactly the uninstaller
  // path built above.
  if (record->contains("UninstallString")) {
    const auto named = recorded_path(*record, "UninstallString");
    const auto resolved = named ? resolved_folder(*named) : std::nullopt;
    if (!resolved || *resolved != uninstaller) return std::nullopt;
  }
  std::string program = kLegacyExeName;
  if (record->contains("MainBinaryName")) {
    const auto& v = (*record)["MainBinaryName"];
    // A MainBinaryName that is present but not text, or not a plain name, refuses the install
    // instead of falling back to the default name.
    if (!v.is_string() || !package::plain_name(v.get<std::string>())) return std::nullopt;
    program = v.get<std::string>();
  }
  // own_regular_file uses lstat, so a link in place of either file fails here.
  if (!own_regular_file(join_path(*folder, program)) || !own_regular_file(uninstaller) ||
      ::access(uninstaller.c_str(), X_OK) != 0 || !compiled_program(uninstaller))
    return std::nullopt;
  return LegacyInstall{*folder, uninstaller};
}

}  // namespace quill::setup
