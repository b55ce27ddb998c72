#include "common/record.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text_rules.hpp"

namespace quill::setup {

namespace {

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

std::optional<std::string> read_record_text(const std::string& record_file, const char* key) {
  auto v = read_object(record_file);
  if (!v || !v->contains(key) || !(*v)[key].is_string()) return std::nullopt;
  return (*v)[key].get<std::string>();
}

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
  return write_file_atomic(record_file, record.dump(2) + "\n", 0600);
}

}  // namespace quill::setup
