#include "shell/webview_loader.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The module's bytes, linked into the program (webview_blob.S).
extern "C" const unsigned char quill_webview_module[];
extern "C" const unsigned char quill_webview_module_end[];

namespace quill {

namespace {

std::string loader_error() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string missing_runtime_text(std::string_view program) {
  const std::string package(kWebKitPackage);
  return "Could not find the WebKitGTK runtime. " + std::string(program) +
         " shows its window through it: install the Debian package " + package + " (sudo apt install " + package +
         "), then start " + std::string(program) + " again.";
}

std::variant<WebviewEntry, WebviewMissing, WebviewBroken> load_webview() {
  // The runtime first: the library and the web process it starts for every page.
  if (!dlopen(std::string(kWebKitLibrary).c_str(), RTLD_NOW | RTLD_GLOBAL)) return WebviewMissing{loader_error()};
  struct stat st {};
  if (::stat(QUILL_WEBKIT_HELPER, &st) != 0)
    return WebviewMissing{std::string(QUILL_WEBKIT_HELPER) + ": " + std::strerror(errno)};

  // The module lives in the program file and is loaded from memory, so the program
  // stays one file and nothing is written to the disk.
  const int fd = ::memfd_create("quillary-webview", MFD_CLOEXEC);
  if (fd < 0) return WebviewBroken{std::string("memfd_create: ") + std::strerror(errno)};
  const auto size = static_cast<std::size_t>(quill_webview_module_end - quill_webview_module);
  if (!write_all(fd, quill_webview_module, size)) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    return WebviewBroken{"writing the web view module: " + why};
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);  // the mapping stays
  if (!module) return WebviewBroken{loader_error()};
  void* entry = dlsym(module, kWebviewEntryName);
  if (!entry) return WebviewBroken{loader_error()};
  return reinterpret_cast<WebviewEntry>(entry);
}

}  // namespace quill
