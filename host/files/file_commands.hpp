// The seven commands over the data folder. Each resolves the folder anew, opens and
// closes its files within the call, and fails with a plain text for the page.
#pragma once

#include "shell/command.hpp"

namespace quill {

CommandReply local_dir(const CommandRequest& req);
CommandReply local_read(const CommandRequest& req);
CommandReply local_write(const CommandRequest& req);
CommandReply local_remove(const CommandRequest& req);
CommandReply local_list(const CommandRequest& req);
CommandReply local_remove_dir(const CommandRequest& req);
CommandReply local_open_dir(const CommandRequest& req);

}  // namespace quill
