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

namespace {

// Shown on standard error for a switch the installer does not know and when neither /S nor /P is
// given; either way the run ends with kAborted and installs nothing.
constexpr const char* kUsage =
    "Run Quillary Setup to install Quillary, or run this package with\n"
    "  /S        silently (nothing on the console but errors), or\n"
    "  /P        with its progress on the console, and no questions either way;\n"
    "  /NS       no applications-menu or desktop entries;\n"
    "  /UPDATE   update in place: the entries there are kept and renewed, none is added;\n"
    "  /R        start Quillary once installed, with the arguments after /ARGS;\n"
    "  /D=<folder>  the install folder, last (default: where Quillary is installed, else "
    "~/.local/share/Quillary).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const installer::CommandLine cl = installer::parse_command_line(args);

  char self_buf[4096];
  // readlink writes no terminating zero, so one byte is kept spare and the string is built from
  // the returned length; n <= 0 covers both failure and an empty result.
  const ssize_t n = ::readlink("/proc/self/exe", self_buf, sizeof self_buf - 1);
  if (n <= 0) {
    std::cerr << "Quillary installer: cannot find its own file\n";
    return installer::kAborted;
  }
  const std::string self(self_buf, static_cast<std::size_t>(n));
  // Everything after the last slash: "/home/u/q/uninstall" gives "uninstall", and the part before
  // that slash, "/home/u/q", is the folder handed to uninstall below.
  const std::string base = self.substr(self.rfind('/') + 1);

  if (base == kUninstallName) {
    // A switch that belongs only to installing, or a folder given with /D=, is refused, so a copy
    // named uninstall never installs.
    const bool install_only = cl.no_shortcuts || cl.update || cl.restart || cl.folder || !cl.program_args.empty();
    if (cl.unknown || install_only) {
      std::cerr << "Quillary uninstaller: it takes only /S, /P and _?=<its own folder>\n";
      return installer::kAborted;
    }
    // Progress needs /P without /S, so "/S /P" stays silent; options.progress below follows the
    // same rule.
    return installer::uninstall(self.substr(0, self.rfind('/')), cl.uninstall_dir, cl.passive && !cl.silent);
  }

  // value_or names the uninstaller's switch when "_?=" is the only offender.
  if (cl.unknown || cl.uninstall_dir) {
    std::cerr << "Quillary installer: not a switch of the installer: " << cl.unknown.value_or("_?=") << '\n' << kUsage;
    return installer::kAborted;
  }
  if (!cl.silent && !cl.passive) {
    std::cerr << kUsage;
    return installer::kAborted;
  }
  std::string typed;
  if (cl.folder) {
    typed = *cl.folder;
  } else {
    // Without a folder: where the last install went, else the default place.
    auto recorded = read_record_text(record_path(kProduct), "InstallLocation");
    // A recorded location is cleaned first, and like a typed folder it still has to pass
    // install_folder below.
    typed = recorded ? clean_location(*recorded) : default_install_dir();
  }
  auto folder = install_folder(typed);
  if (!folder) {
    std::cerr << "Quillary installer: not a folder to install in: " << typed << '\n';
    return installer::kAborted;
  }
  // Both /NS and /UPDATE stop new menu and desktop entries.
  const installer::InstallOptions options{
      .progress = cl.passive && !cl.silent,
      .new_entries = !cl.no_shortcuts && !cl.update,
      .start_after = cl.restart,
      .program_args = cl.program_args,
  };
  // The payload is read through the running program itself, which stays readable
  // even when its file has been removed meanwhile.
  return installer::install("/proc/self/exe", *folder, options);
}
