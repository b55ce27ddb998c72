// The installer package's entry: "/S /D=<folder>" installs silently into the
// folder; the same program copied into an install as "uninstall" removes it.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/places.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"
#include "installer/installer.hpp"

using namespace quill::setup;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const installer::CommandLine cl = installer::parse_command_line(args);

  char self_buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self_buf, sizeof self_buf - 1);
  if (n <= 0) {
    std::cerr << "Quillary installer: cannot find its own file\n";
    return installer::kAborted;
  }
  const std::string self(self_buf, static_cast<std::size_t>(n));
  const std::string base = self.substr(self.rfind('/') + 1);

  if (base == kUninstallName) {
    const std::string dir = cl.uninstall_dir.empty() ? self.substr(0, self.rfind('/')) : cl.uninstall_dir;
    auto folder = install_folder(dir);
    if (!folder) return installer::kAborted;
    return installer::uninstall(*folder);
  }

  if (!cl.silent) {
    std::cerr << "Run Quillary Setup to install Quillary, or install silently with: /S /D=<folder>\n";
    return installer::kAborted;
  }
  std::string typed = cl.folder;
  if (!cl.has_folder) {
    // Without a folder: where the last install went, else the default place.
    auto recorded = quill::setup::read_record_text(record_path(kProduct), "InstallLocation");
    typed = recorded ? clean_location(*recorded) : default_install_dir();
  }
  auto folder = install_folder(typed);
  if (!folder) {
    std::cerr << "Quillary installer: not a folder to install in: " << typed << '\n';
    return installer::kAborted;
  }
  return installer::install(self, *folder);
}
