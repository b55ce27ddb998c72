// One page call on its way through the shell: the command request, the window it
// came from, and the responder through which its task answers later.
#pragma once

#include <functional>
#include <string>

#include "shell/command.hpp"

namespace quill {

// Callable from any thread, once; the shell carries the reply back to the page.
using Responder = std::function<void(CommandReply)>;

struct Invoke {
  CommandRequest request;
  std::string window_label;
  Responder responder;
};

// The host's dispatcher: takes the call (moving it into a task) and answers true,
// or leaves it and answers false so the shell rejects it as not found.
using InvokeHandler = std::function<bool(Invoke&)>;

}  // namespace quill
