// The install procedure behind the `install` command: checks the folder, writes the
// carried installer package to a private temporary file, runs it silently into the
// folder, judges the outcome, applies the desktop and autostart choices and
// reports four steps on the way.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace quill::setup {

struct InstallOptions {
  std::string dir;
  bool desktop = false;
  bool startup = false;
};

struct InstallOutcome {
  bool ok = false;
  std::string text;  // the installed program's path, or the failure text
};

using StepSink = std::function<void(int step)>;

InstallOutcome run_install(const InstallOptions& options, std::span<const unsigned char> package, const StepSink& step);

// The autostart entry's text for the installed program.
std::string autostart_entry(const std::string& exe);

}  // namespace quill::setup
