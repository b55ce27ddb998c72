// The broker link's host commands: the HTTPS relay and the credential vault.
#pragma once

#include "shell/command.hpp"

namespace quill {

CommandReply http_fetch(const CommandRequest& req);
CommandReply secret_get(const CommandRequest& req);
CommandReply secret_set(const CommandRequest& req);
CommandReply secret_delete(const CommandRequest& req);

}  // namespace quill
