/*
 * Reads and writes the JSON install records through nlohmann::json. The folder's own record takes
 * precedence over the product record in folder_ownership(). A file by that record's name that is
 * not a plain-file JSON object with "Files" marks the folder as foreign. names_in_the_way() and
 * the installer use the resulting name set to decide which files may be replaced or removed. Every
 * write goes through write_file_atomic(): it writes a temporary file, sets its exact mode, syncs
 * it and renames it over the target, so readers only ever see a whole record.
 */
#include "common/record.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/package_format.hpp"
#include "common/places.hpp"
#include "common/text_rules.hpp"

namespace quill::setup {

namespace {

// Parsing runs without exceptions; a syntax error yields a discarded value, and valid JSON that is
// not an object (an array, a number) is refused too. No link check is made here.
std::optional<nlohmann::json> read_object(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  auto v = nlohmann::json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded() || !v.is_object()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<nlohmann::json> read_record_object(const std::string& record_file) {
  struct stat st {};
  // lstat rather than stat, so a link to a record, a folder or a FIFO in its place is refused. An
  // empty path (no home) is refused before any system call.
  if (record_file.empty() || ::lstat(record_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return read_object(record_file);
}

bool records_folder(const nlohmann::json& record, const std::string& resolved_folder) {
  auto loc = record.find("InstallLocation");
  if (loc == record.end() || !loc->is_string()) return false;
  // A recorded "  \"/home/a/App\" " is cleaned to /home/a/App and resolved before comparing. The
  // caller's folder must already be resolved the same way, or equal places would differ.
  const auto resolved = setup::resolved_folder(clean_location(loc->get<std::string>()));
  return resolved && *resolved == resolved_folder;
}

namespace {

// Gives "" for a missing key, a non-string value or a value that is not a plain file name, such as
// "bin/x" or "..", so the result is always safe to join onto the folder.
std::string plain_text(const nlohmann::json& record, const char* key) {
  auto v = record.find(key);
  return v != record.end() && v->is_string() && package::plain_name(v->get<std::string>()) ? v->get<std::string>()
                                                                                           : std::string();
}

// An absent "Files" key and a "Files" that is not an array are treated differently. The first
// means an older record and yields the standard names; the second yields no names at all. Array
// items that are not plain names are skipped.
void take_names(const nlohmann::json& record, FolderOwnership& out) {
  out.main_binary = plain_text(record, "MainBinaryName");
  auto files = record.find("Files");
  if (files == record.end()) {
    // Written before records listed their files: the installer's standard ones.
    out.names = {kExeName, kIconName, kUninstallName};
    if (!out.main_binary.empty()) out.names.insert(out.main_binary);
    return;
  }
  if (!files->is_array()) return;
  for (const auto& f : *files)
    if (f.is_string() && package::plain_name(f.get<std::string>())) out.names.insert(f.get<std::string>());
}

}  // namespace

// The outcome depends on which records exist and what they name; the main binary from the product
// record overrides the one from the folder record.
FolderOwnership folder_ownership(const std::string& resolved_folder) {
  FolderOwnership out;
  const auto product = read_record_object(record_path(kProduct));
  const bool product_here = product && records_folder(*product, resolved_folder);
  const std::string own = join_path(resolved_folder, kFolderRecordName);
  struct stat st {};
  // Anything at the folder record's name, a link or folder included, decides ownership. When it
  // cannot be read as a plain-file object with "Files", the folder is foreign and no names are
  // returned.
  if (::lstat(own.c_str(), &st) == 0) {
    const auto record = read_record_object(own);
    if (!record || !record->contains("Files")) {
      out.foreign_record = true;
      return out;
    }
    take_names(*record, out);
  } else if (product_here) {
    take_names(*product, out);
  }
  // The product record names the program file of the install it records; an
  // install stopped half-way may have renewed only the folder's record.
  if (product_here) {
    if (const std::string main = plain_text(*product, "MainBinaryName"); !main.empty()) out.main_binary = main;
  }
  return out;
}

// Only the program file and uninstaller names are checked here; the icon is handled by the
// installer itself. lstat is used, so a dangling link by one of these names still counts as in the
// way.
std::vector<std::string> names_in_the_way(const std::string& resolved_folder) {
  const FolderOwnership owned = folder_ownership(resolved_folder);
  std::vector<std::string> out;
  if (owned.foreign_record) out.push_back(kFolderRecordName);
  for (const char* name : {kExeName, kUninstallName}) {
    struct stat st {};
    if (::lstat(join_path(resolved_folder, name).c_str(), &st) == 0 && !owned.names.count(name)) out.push_back(name);
  }
  return out;
}

// Goes through read_object() directly, so, unlike read_record_object(), the file is not first
// checked with lstat.
std::optional<std::string> read_record_text(const std::string& record_file, const char* key) {
  auto v = read_object(record_file);
  if (!v || !v->contains(key) || !(*v)[key].is_string()) return std::nullopt;
  return (*v)[key].get<std::string>();
}

// The location is cleaned on reading, so the surrounding quotes that install records store are
// removed.
std::optional<InstallEntry> read_install_entry(const std::string& record_file) {
  auto v = read_object(record_file);
  if (!v) return std::nullopt;
  auto loc = v->find("InstallLocation");
  if (loc == v->end() || !loc->is_string()) return std::nullopt;
  InstallEntry e;
  e.location = clean_location(loc->get<std::string>());
  auto ver = v->find("DisplayVersion");
  if (ver != v->end() && ver->is_string()) e.version = ver->get<std::string>();
  return e;
}

// A relative or empty path returns ENOENT, so a "" record path from a missing home fails without
// touching anything. The temporary name carries the process id, and O_NOFOLLOW refuses a link
// planted there. fchmod sets the exact mode, which the open mode alone would not guarantee because
// the umask filters it. fsync comes before rename, so the renamed file is never empty after a
// crash.
int write_file_atomic(const std::string& path, const std::string& text, unsigned mode) {
  if (path.empty() || path.front() != '/') return ENOENT;
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) return ec.value();
  const std::string tmp = path + ".tmp-" + std::to_string(getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  int err = 0;
  // Retries on EINTR. A write that returns 0 becomes EIO, so the loop cannot spin forever.
  for (std::size_t done = 0; done < text.size() && !err;) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      err = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  if (!err && ::fchmod(fd, mode) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) ::unlink(tmp.c_str());  // never leave a partly written file behind
  return err;
}

int write_record(const std::string& record_file, const nlohmann::ordered_json& record) {
  // Written with two-space indentation and a final newline, readable by this user only (0600).
  return write_file_atomic(record_file, record.dump(2) + "\n", 0600);
}

}  // namespace quill::setup
