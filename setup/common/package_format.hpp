// The installer package: the installer program with its payload appended, then a
// fixed trailer that says where the payload starts.
//
//   [installer program][entry]...[trailer]
//   entry:   u32 name length, name, u32 mode, u64 size, bytes   (little-endian)
//   trailer: u64 payload offset, u64 entry count, 8-byte magic
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::setup::package {

inline constexpr std::string_view kMagic{"QLPKG01\0", 8};
inline constexpr std::size_t kTrailerSize = 24;

// A payload entry's name: a plain file name (no separator, not "." or "..", no NUL).
inline bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

}  // namespace quill::setup::package
