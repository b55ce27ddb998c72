// Placeholder until the relay and the vault are built: every call fails plainly.
#include "broker/broker_commands.hpp"

namespace quill {

CommandReply http_fetch(const CommandRequest&) { return CommandReply::fail("http_fetch is not available in this build"); }
CommandReply secret_get(const CommandRequest&) { return CommandReply::fail("secret_get is not available in this build"); }
CommandReply secret_set(const CommandRequest&) { return CommandReply::fail("secret_set is not available in this build"); }
CommandReply secret_delete(const CommandRequest&) { return CommandReply::fail("secret_delete is not available in this build"); }

}  // namespace quill
