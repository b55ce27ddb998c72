// Names beneath the journal folder, opened without following symbolic links. The
// folder itself is opened once per command (its own path may pass through links the
// user chose); every name inside it is resolved from that descriptor, and a link met
// on the way, the last component included, fails with ELOOP instead of being followed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quill::files {

// An open descriptor, closed when destroyed.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports the close's own error (0 when fine): a write is only done
  // once its close has succeeded.
  int close();

 private:
  int fd_ = -1;
};

// How a name is resolved: by the kernel (openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS, Linux 5.6 and later), or one component at a time with
// O_NOFOLLOW where the kernel or a sandbox does not offer openat2.
enum class Resolution { kernel, walk };

// The kernel's way when this system answers openat2, else the walk; probed once.
Resolution best_resolution();

// Opens `relative` (components joined by "/", as normalise_name gives them; "" is the
// folder itself) beneath `folder`. Returns the descriptor or -errno; -ELOOP means a
// component is a symbolic link. O_CLOEXEC is always added.
int open_beneath(int folder, std::string_view relative, int flags, mode_t mode = 0, Resolution how = best_resolution());

// Opens the folder `relative` beneath `folder` as an O_PATH descriptor, creating the
// missing folders on the way when `create` is set. -errno as open_beneath.
int open_folder_beneath(int folder, std::string_view relative, bool create, Resolution how = best_resolution());

// The first leading part of `relative` ("a", then "a/b"...) that is a symbolic link,
// if any: what a refusal names.
std::optional<std::string> first_link(int folder, std::string_view relative);

// Removes the entry `name` of the folder `parent` with everything inside it. Links are
// removed themselves, never followed. Returns 0 or the errno of the first failure.
int remove_tree(int parent, const std::string& name);

// Removes the "<name>.tmp" files an interrupted write left anywhere beneath `folder`.
// Links named so are removed as links; no link is entered; folders named *.tmp stay.
void remove_stale_temporaries(int folder);

// "<name>" split at its last "/": the folder part ("" at the top) and the last component.
std::pair<std::string_view, std::string_view> split_last(std::string_view relative);

}  // namespace quill::files
