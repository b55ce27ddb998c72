// The commands over the data folder. Each resolves the folder anew, opens and
// closes its files within the call, and fails with a plain text for the page.
#pragma once

#include "shell/command.hpp"

namespace quill {

CommandReply local_dir(const CommandRequest& req);
CommandReply local_read(const CommandRequest& req);
CommandReply local_write(const CommandRequest& req);
// Replaces the bytes between the first `head` and the last `tail` bytes of a file with
// the body (the whole file when both are 0), when the file is still the one the page
// saw (`size`, `hash` in the x-patch header); replies with the new file's size and hash.
CommandReply local_patch(const CommandRequest& req);
CommandReply local_remove(const CommandRequest& req);
CommandReply local_list(const CommandRequest& req);
CommandReply local_remove_dir(const CommandRequest& req);
CommandReply local_open_dir(const CommandRequest& req);

}  // namespace quill
