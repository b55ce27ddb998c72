// Build step: appends the payload files to the installer program, making the
// installer package.   pack_installer <installer> <out> <file>=<name>:<mode> ...
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/package_format.hpp"

namespace {

// Writes the low byte first. For example, 0x0102 in 4 bytes gives 02 01 00 00.
void put_le(std::ofstream& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool append_file(std::ofstream& out, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out << in.rdbuf();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pack_installer <installer> <out> <file>=<name>:<octal mode> ...\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out || !append_file(out, argv[1])) {
    std::cerr << "cannot write " << argv[2] << " from " << argv[1] << '\n';
    return 1;
  }
  // The payload starts where the copied installer ends; this offset goes into the trailer so a
  // reader can find the first entry.
  const uint64_t payload = static_cast<uint64_t>(out.tellp());
  uint64_t count = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string spec = argv[i];
    // Splitting at the last '=' and the last ':' lets the file path hold those characters. For
    // example, "build/Quillary=Quillary:755" gives file build/Quillary, name Quillary and mode
    // 0755.
    const auto eq = spec.rfind('='), colon = spec.rfind(':');
    if (eq == std::string::npos || colon == std::string::npos || colon < eq) return 2;
    const std::string file = spec.substr(0, eq), name = spec.substr(eq + 1, colon - eq - 1);
    const unsigned mode = static_cast<unsigned>(std::stoul(spec.substr(colon + 1), nullptr, 8));
    if (!quill::setup::package::plain_name(name)) return 2;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
      std::cerr << "cannot read " << file << '\n';
      return 1;
    }
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    // Each entry is a 4-byte name length, the name, a 4-byte mode, an 8-byte size and then the
    // contents.
    put_le(out, name.size(), 4);
    out.write(name.data(), static_cast<std::streamsize>(name.size()));
    put_le(out, mode, 4);
    put_le(out, size, 8);
    if (!append_file(out, file)) return 1;
    ++count;
  }
  // The trailer sits at the very end: payload offset, entry count, then the 8-byte magic, so it
  // can be read back from the file's end.
  put_le(out, payload, 8);
  put_le(out, count, 8);
  out.write(quill::setup::package::kMagic.data(), 8);
  out.close();
  if (!out) return 1;
  // The package runs as a program of its own too.
  std::filesystem::permissions(argv[2], std::filesystem::perms(0755), std::filesystem::perm_options::replace);
  return 0;
}
