/*
 * Serialises the payload into an event script and hands it to post, replacing invalid UTF-8
 * instead of throwing; before attach nothing is sent.
 */
#include "shell/events.hpp"

#include "shell/bridge.hpp"

namespace quill {

void EventChannel::emit(std::string_view event, const nlohmann::json& payload) {
  if (!post_) return;
  const std::string json = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  post_(*this, bridge::event_script(global_name_, event, json));
}

}  // namespace quill
