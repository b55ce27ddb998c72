// The setup's compiled-in manifest: identity, its one window, the page table and
// the grants of its page (the shell's default set and three operations on its own
// window: minimize, close and the title-bar drag).
#pragma once

#include <span>
#include <string_view>

#include "shell/embedded_files.hpp"
#include "shell/grants.hpp"
#include "shell/webview_shell.hpp"

namespace quill::setup {

struct SetupIdentity {
  std::string_view product_name = "Quillary Setup";
  std::string_view executable_name = "Quillary-Setup";
  std::string_view version = "0.9.3";
  std::string_view identifier = "com.tessalystudio.quillary.setup";
  std::string_view authors = "Tessaly Studio";
  std::string_view description = "Quillary Setup";
  std::string_view package_name = "quillary-setup";
};

inline constexpr SetupIdentity kSetupIdentity{};

std::span<const Capability> setup_capabilities();

// The shell settings of the setup; `webview_dir` is where the web view keeps its data.
ShellSettings generate_setup_context(const EmbeddedFileTable& files, const std::string& webview_dir);

}  // namespace quill::setup
