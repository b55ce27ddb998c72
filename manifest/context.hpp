// The compiled-in manifest as the shell takes it: identity, the main window's
// settings, the grants and the embedded interface files.
#pragma once

#include "manifest/identity.hpp"
#include "shell/embedded_files.hpp"
#include "shell/webview_shell.hpp"

namespace quill::manifest {

struct Context {
  Identity identity;
  ShellSettings shell;
};

// Builds the manifest from the embedded file table; reads nothing from the disk or
// the environment.
Context generate_context(const EmbeddedFileTable& files);

}  // namespace quill::manifest
