// Host events to the page: a program declares one channel before the shell runs and
// may emit on it from any thread; the shell attaches its page while the window lives.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quill {

class EventChannel {
 public:
  // Sends `event` with its payload to the program's page; dropped when no page is open.
  void emit(std::string_view event, const nlohmann::json& payload);

  // The shell's side. `post` hands the event's script to the page; it is called from
  // the emitting thread and must carry the script to the event loop itself.
  using Post = void (*)(EventChannel& channel, std::string script);
  void attach(std::string global_name, Post post) {
    global_name_ = std::move(global_name);
    post_ = post;
  }
  void* page = nullptr;  // the shell's page while the window lives; touched on the event loop only

 private:
  std::string global_name_ = "hostBridge";
  Post post_ = nullptr;
};

}  // namespace quill
