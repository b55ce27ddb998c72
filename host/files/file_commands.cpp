#include "files/file_commands.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "files/beneath.hpp"
#include "files/content_hash.hpp"
#include "files/data_dir.hpp"
#include "files/failure.hpp"
#include "files/relative_name.hpp"
#include "shell/text.hpp"

extern char** environ;

namespace quill {

using files::ContentHasher;
using files::Failure;
using files::system_error_text;

namespace {

using files::Fd;
using files::JournalName;

// Runs a command body and turns its Failure into the reply text.
template <class Body>
CommandReply attempt(Body&& body) {
  try {
    return body();
  } catch (const Failure& f) {
    return CommandReply::fail(f.text);
  }
}

// "Not found" in the sense of the page: the file, or a folder on its path, is missing.
bool is_not_found(int code) { return code == ENOENT || code == ENOTDIR; }

Failure named_failure(const std::string& name, int code) { return Failure(name + ": " + system_error_text(code)); }

// What a name refused for a link on its path fails with: the name as sent, and the link.
Failure link_refusal(const std::string& name, const JournalName& target) {
  return Failure(
      files::link_refusal_text(name, target.relative, files::first_link(target.folder.get(), target.relative)));
}

// The folder that holds the name, opened beneath the data folder (created when `create`).
// Returns -errno as open_beneath does.
int open_parent(const JournalName& target, bool create) {
  return files::open_folder_beneath(target.folder.get(), files::split_last(target.relative).first, create);
}

// Writes all of `bytes` to `fd`; 0 or the error code.
int write_all(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// What a temporary's filler returns when the file it copies from is not the one expected.
constexpr int kNotTheFileSeen = -1;

// Creates a new "<temp>" in `folder`, lets `fill` write it, syncs and closes; 0, the
// error code, or what `fill` returned instead of 0. Whatever held the name before (a
// stale temporary, a planted link) is removed first, and the file is created
// exclusively, so the bytes never go through a link.
int write_temporary(int folder, const std::string& temp, const std::function<int(int)>& fill) {
  if (::unlinkat(folder, temp.c_str(), 0) != 0 && errno != ENOENT) return errno;
  Fd fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return errno;
  if (const int code = fill(fd.get())) return code;
  // The rename must not publish a file whose bytes are not yet on disk.
  if (::fsync(fd.get()) != 0) return errno;
  return fd.close();
}

// Makes a rename inside `folder` durable: the folder's entry is on disk once this returns 0.
int sync_folder(int folder) {
  Fd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return errno;
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return fd.close();
}

bool is_link_at(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Writes of one file run one after the other: they share "<name>.tmp", and a
// second write must neither truncate nor rename away the first one's temporary.
class NameLocks {
 public:
  std::shared_ptr<std::mutex> for_path(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto& slot = locks_[path];
    if (!slot) slot = std::make_shared<std::mutex>();
    return slot;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::mutex>> locks_;
};

// One key per file whatever path led to its folder: the folder's identity and the name.
std::string file_key(const JournalName& target) {
  struct stat st {};
  ::fstat(target.folder.get(), &st);
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + target.relative;
}

NameLocks& write_locks() {
  static NameLocks locks;
  return locks;
}

// An optional bound on a size: absent or null gives none; anything but a non-negative
// integer is refused like any other argument of the wrong type.
std::optional<std::uint64_t> optional_size(const CommandRequest& req, const std::string& key) {
  if (!req.args.is_object() || !req.args.contains(key) || req.args.at(key).is_null()) return std::nullopt;
  const auto& v = req.args.at(key);
  const bool non_negative = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (!non_negative)
    throw InvalidArgs(invalid_args_text(
        req.name, key,
        v.is_number() ? "invalid value: " + v.dump() + ", expected a non-negative integer"
                      : "invalid type: " + std::string(v.type_name()) + ", expected a non-negative integer"));
  return v.get<std::uint64_t>();
}

Failure too_large(const std::string& name, std::uint64_t max_bytes, std::optional<std::uint64_t> size) {
  std::string text = name + ": larger than " + std::to_string(max_bytes) + " bytes";
  if (size) text += " (" + std::to_string(*size) + " bytes)";
  return Failure(std::move(text));
}

// x-name must be visible ASCII or tabs: anything else counts as no header at all.
bool is_header_text(const std::string& value) {
  for (unsigned char c : value)
    if (!(c == '\t' || (c >= 32 && c <= 126))) return false;
  return true;
}

// The file opened for reading beneath the data folder; an empty Fd when it (or a folder
// on its path) is missing.
Fd open_for_reading(const std::string& name, const JournalName& target) {
  const int opened = files::open_beneath(target.folder.get(), target.relative, O_RDONLY);
  if (opened == -ELOOP) throw link_refusal(name, target);
  if (opened < 0) {
    if (is_not_found(-opened)) return Fd();
    throw named_failure(name, -opened);
  }
  return Fd(opened);
}

// The bytes of a file, or nullopt when it (or a folder on its path) is missing. Within
// `max_bytes`, a larger file is refused before it is read, not after.
std::optional<std::string> read_file(const std::string& name, const JournalName& target,
                                     std::optional<std::uint64_t> max_bytes) {
  const Fd fd = open_for_reading(name, target);
  if (!fd) return std::nullopt;
  std::string bytes;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (max_bytes && size > *max_bytes) throw too_large(name, *max_bytes, size);
    bytes.reserve(static_cast<std::size_t>(size));
  }
  char buffer[64 * 1024];
  for (;;) {
    // Within a bound, at most one byte past it is ever asked for: a file that grew
    // after the check is refused as soon as that byte arrives.
    std::size_t want = sizeof buffer;
    if (max_bytes && *max_bytes - bytes.size() < want) want = static_cast<std::size_t>(*max_bytes - bytes.size()) + 1;
    const ssize_t n = ::read(fd.get(), buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw named_failure(name, errno);
    }
    if (n == 0) break;
    if (max_bytes && bytes.size() + static_cast<std::size_t>(n) > *max_bytes) throw too_large(name, *max_bytes, {});
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

CommandReply local_dir(const CommandRequest&) {
  return attempt([] { return CommandReply::json(to_valid_utf8(files::data_dir())); });
}

CommandReply local_read(const CommandRequest& req) {
  const std::string name = require_string(req, "name");
  // A caller that cannot afford a file of any size (a record planted in the folder,
  // say) names its bound: a larger file is refused before it is read, not after.
  const std::optional<std::uint64_t> max_bytes = optional_size(req, "max_bytes");
  return attempt([&] {
    std::optional<std::string> bytes = read_file(name, files::resolve_name(name), max_bytes);
    if (!bytes) throw Failure("ENOENT");
    return CommandReply::raw(std::move(*bytes));
  });
}

namespace {

// The x-name header of a command that takes its bytes as the body.
const std::string& body_name(const CommandRequest& req) {
  const auto header = req.headers.find("x-name");
  if (header == req.headers.end() || !is_header_text(header->second)) throw Failure("missing x-name header");
  if (!req.raw_body) throw Failure("expected raw bytes");
  return header->second;
}

// The folder holding the name, opened beneath the data folder and created when missing.
Fd parent_for_writing(const std::string& name, const JournalName& target) {
  const int opened = open_parent(target, true);
  if (opened == -ELOOP) throw link_refusal(name, target);
  if (opened < 0) throw Failure(system_error_text(-opened));
  return Fd(opened);
}

// Puts what `fill` writes in the file's place through a temporary and a rename: readers
// see the old file or the new one, never a partial one. The caller holds the name's lock.
void replace_file(const std::string& name, const JournalName& target, int parent, const std::function<int(int)>& fill) {
  const std::string last(files::split_last(target.relative).second);
  const std::string temp = last + ".tmp";
  if (const int code = write_temporary(parent, temp, fill)) {
    ::unlinkat(parent, temp.c_str(), 0);  // a half-written temporary is of no use to anyone
    if (code == kNotTheFileSeen) throw Failure("ESTALE");
    throw named_failure(name, code);
  }
  // The rename would replace a link rather than follow it; it is refused all the
  // same, as reading it was, so the user learns of the link instead of losing it.
  if (is_link_at(parent, last)) {
    ::unlinkat(parent, temp.c_str(), 0);
    throw link_refusal(name, target);
  }
  if (::renameat(parent, temp.c_str(), parent, last.c_str()) != 0) {
    const int code = errno;
    ::unlinkat(parent, temp.c_str(), 0);
    throw named_failure(name, code);
  }
  // The new name must survive a power loss too before the write counts as done.
  if (const int code = sync_folder(parent)) throw named_failure(name, code);
}

void replace_file(const std::string& name, const JournalName& target, int parent, const std::string& bytes) {
  replace_file(name, target, parent, [&bytes](int out) { return write_all(out, bytes); });
}

// A patch of the file the page last saw: keep its first `head` and last `tail` bytes
// around `middle`. The file is `size` bytes with the hash `hash` when it is that file.
struct KeptBytes {
  std::uint64_t head;
  std::uint64_t tail;
  std::uint64_t size;
  std::uint32_t hash;
};

// Streams the file in `in` into `out` as the patch makes it, a piece at a time (a journal
// table can be tens of megabytes, and a save should not hold it whole). The file's bytes
// are hashed as they pass, and the patch is good only if they are the ones the page saw;
// `written` hashes what is written, for the reply's stamp.
int copy_patched(int in, int out, const KeptBytes& keep, std::string_view middle, ContentHasher& written) {
  std::vector<char> buffer(1 << 20);
  ContentHasher seen;
  const std::uint64_t tail_from = keep.size - keep.tail;
  bool middle_done = false;
  const auto put = [&](std::string_view bytes) {
    written.feed(bytes);
    return write_all(out, bytes);
  };
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    const std::uint64_t at = seen.size();
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
    seen.feed(chunk);
    if (seen.size() > keep.size) return kNotTheFileSeen;
    const std::uint64_t end = seen.size();
    if (at < keep.head) {
      if (const int code = put(chunk.substr(0, static_cast<std::size_t>(std::min(end, keep.head) - at)))) return code;
    }
    if (!middle_done && end >= keep.head) {
      if (const int code = put(middle)) return code;
      middle_done = true;
    }
    if (end > tail_from) {
      const std::uint64_t from = std::max(at, tail_from);
      if (const int code = put(chunk.substr(static_cast<std::size_t>(from - at)))) return code;
    }
  }
  if (seen.size() != keep.size || seen.finish() != keep.hash) return kNotTheFileSeen;
  if (!middle_done) return put(middle);
  return 0;
}

// A count in the x-patch header: a non-negative integer.
std::uint64_t patch_count(const nlohmann::json& patch, const char* key) {
  const auto found = patch.find(key);
  if (found == patch.end()) return 0;
  if (!found->is_number_unsigned() && !(found->is_number_integer() && found->get<std::int64_t>() >= 0))
    throw Failure("invalid x-patch header");
  return found->get<std::uint64_t>();
}

// The reply's stamp of bytes that went through `hashed`.
nlohmann::json stamp_of(const ContentHasher& hashed) { return {{"size", hashed.size()}, {"hash", hashed.finish()}}; }

}  // namespace

CommandReply local_write(const CommandRequest& req) {
  return attempt([&] {
    const std::string& name = body_name(req);
    const JournalName target = files::resolve_name(name);
    const Fd parent = parent_for_writing(name, target);
    const auto name_lock = write_locks().for_path(file_key(target));
    std::lock_guard<std::mutex> one_writer(*name_lock);
    replace_file(name, target, parent.get(), *req.raw_body);
    return CommandReply::json(nullptr);
  });
}

CommandReply local_patch(const CommandRequest& req) {
  return attempt([&] {
    const std::string& name = body_name(req);
    const auto header = req.headers.find("x-patch");
    if (header == req.headers.end()) throw Failure("invalid x-patch header");
    const nlohmann::json patch = nlohmann::json::parse(header->second, nullptr, false);
    if (!patch.is_object()) throw Failure("invalid x-patch header");
    const std::uint64_t head = patch_count(patch, "head");
    const std::uint64_t tail = patch_count(patch, "tail");
    const JournalName target = files::resolve_name(name);
    const Fd parent = parent_for_writing(name, target);
    const auto name_lock = write_locks().for_path(file_key(target));
    std::lock_guard<std::mutex> one_writer(*name_lock);

    if (head == 0 && tail == 0) {
      replace_file(name, target, parent.get(), *req.raw_body);
      return CommandReply::json(stamp_of(ContentHasher().feed(*req.raw_body)));
    }
    if (!patch.contains("size") || !patch.contains("hash")) throw Failure("invalid x-patch header");
    const std::uint64_t size = patch_count(patch, "size");
    const std::uint64_t hash = patch_count(patch, "hash");
    if (head + tail > size || hash > UINT32_MAX) throw Failure("invalid x-patch header");
    // Kept bytes are only ever those of the file the page last saw: anything else
    // (the file edited, replaced or removed meanwhile) is refused, and the page
    // writes its whole text instead.
    const Fd current = open_for_reading(name, target);
    if (!current) throw Failure("ESTALE");
    struct stat st {};
    if (::fstat(current.get(), &st) != 0) throw named_failure(name, errno);
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != size) throw Failure("ESTALE");
    const KeptBytes keep{head, tail, size, static_cast<std::uint32_t>(hash)};
    ContentHasher written;
    replace_file(name, target, parent.get(),
                 [&](int out) { return copy_patched(current.get(), out, keep, *req.raw_body, written); });
    return CommandReply::json(stamp_of(written));
  });
}

CommandReply local_remove(const CommandRequest& req) {
  const std::string name = require_string(req, "name");
  return attempt([&] {
    const JournalName target = files::resolve_name(name);
    const int opened = open_parent(target, false);
    if (opened == -ELOOP) throw link_refusal(name, target);
    if (opened < 0) {
      if (is_not_found(-opened)) return CommandReply::json(nullptr);
      throw named_failure(name, -opened);
    }
    const Fd parent(opened);
    // A link named so is removed itself; what it points to is never touched.
    const std::string last(files::split_last(target.relative).second);
    if (::unlinkat(parent.get(), last.c_str(), 0) != 0 && !is_not_found(errno)) throw named_failure(name, errno);
    return CommandReply::json(nullptr);
  });
}

CommandReply local_list(const CommandRequest& req) {
  const std::string dir = require_string(req, "dir");
  return attempt([&] {
    const JournalName target = files::resolve_name(dir);
    nlohmann::json names = nlohmann::json::array();
    const int opened = files::open_beneath(target.folder.get(), target.relative, O_RDONLY | O_DIRECTORY);
    if (opened == -ELOOP) throw link_refusal(dir, target);
    if (opened < 0) return CommandReply::json(std::move(names));  // unreadable folders list as empty
    DIR* d = ::fdopendir(opened);
    if (!d) {
      ::close(opened);
      return CommandReply::json(std::move(names));
    }
    while (const dirent* entry = ::readdir(d)) {
      const std::string_view n = entry->d_name;
      if (n == "." || n == "..") continue;
      names.push_back(to_valid_utf8(n));
    }
    ::closedir(d);
    return CommandReply::json(std::move(names));
  });
}

CommandReply local_remove_dir(const CommandRequest& req) {
  const std::string dir = require_string(req, "dir");
  return attempt([&] {
    const JournalName target = files::resolve_name(dir);
    const int opened = open_parent(target, false);
    if (opened == -ELOOP) throw link_refusal(dir, target);
    if (opened < 0) {
      if (is_not_found(-opened)) return CommandReply::json(nullptr);
      throw named_failure(dir, -opened);
    }
    const Fd parent(opened);
    const std::string last(files::split_last(target.relative).second);
    struct stat st {};
    if (::fstatat(parent.get(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (is_not_found(errno)) return CommandReply::json(nullptr);
      throw named_failure(dir, errno);
    }
    // A file is not a folder: refuse it rather than delete it. A link is removed
    // itself, never followed.
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) throw named_failure(dir, ENOTDIR);
    const int code = files::remove_tree(parent.get(), last);
    if (code != 0 && !is_not_found(code)) throw named_failure(dir, code);
    return CommandReply::json(nullptr);
  });
}

CommandReply local_open_dir(const CommandRequest&) {
  return attempt([] {
    const std::string dir = files::data_dir();
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid = 0;
    if (const int code = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ))
      throw Failure(system_error_text(code));
    // Nobody waits for the file manager; a detached reaper keeps it from lingering as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return CommandReply::json(nullptr);
  });
}

}  // namespace quill
