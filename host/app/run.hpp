// Program start-up: the manifest on its own thread, then the shell's event loop.
#pragma once

namespace quill {

// Returns the process exit code: 0 when the window closed (or after --help / --version),
// 2 for a command line it does not understand, 101 when start-up failed.
int run(int argc, char** argv);

}  // namespace quill
