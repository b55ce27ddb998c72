#include "app/dispatch.hpp"

#include <gtest/gtest.h>

#include <future>

#include "broker/broker_commands.hpp"
#include "files/file_commands.hpp"
#include "files/test_support.hpp"

namespace quill {
namespace {

struct NameCase {
  std::string name;
  CommandFn command;
};

class Matching : public ::testing::TestWithParam<NameCase> {};

TEST_P(Matching, ExactBytesOnly) { EXPECT_EQ(find_command(GetParam().name), GetParam().command); }

INSTANTIATE_TEST_SUITE_P(
    Names, Matching,
    ::testing::Values(NameCase{"local_dir", local_dir}, NameCase{"local_read", local_read},
                      NameCase{"local_list", local_list}, NameCase{"http_fetch", http_fetch},
                      NameCase{"secret_get", secret_get}, NameCase{"secret_set", secret_set},
                      NameCase{"local_write", local_write}, NameCase{"local_patch", local_patch},
                      NameCase{"local_remove", local_remove}, NameCase{"secret_delete", secret_delete},
                      NameCase{"local_open_dir", local_open_dir}, NameCase{"local_remove_dir", local_remove_dir},
                      // near misses
                      NameCase{"LOCAL_DIR", nullptr}, NameCase{"local_reae", nullptr}, NameCase{"local_read ", nullptr},
                      NameCase{" local_read", nullptr},
                      NameCase{"local_remove_di", nullptr},  // 15 bytes: no command has that length
                      NameCase{std::string("local_dir\0", 10), nullptr}, NameCase{"", nullptr},
                      NameCase{"nope", nullptr}, NameCase{"plugin:app|version", nullptr}));

TEST(HostCommands, EveryCommandRunsAsATaskNeverOnTheEventLoop) {
  EXPECT_EQ(host_commands().size(), 12u);
  for (const Command& c : host_commands()) {
    EXPECT_EQ(c.run_on, RunOn::task) << c.name;
    EXPECT_NE(find_command(c.name), nullptr) << c.name;
  }
}

TEST(InvokeHandler, UnknownNameIsLeftUntouched) {
  TaskPool pool(2);
  bool answered = false;
  Invoke call{{.name = "nope"}, "main", [&](CommandReply) { answered = true; }};
  EXPECT_FALSE(invoke_handler(call, pool));
  EXPECT_TRUE(call.responder);  // still the caller's to answer
  EXPECT_FALSE(answered);
}

TEST(InvokeHandler, EachCallRunsAsItsOwnTaskAndAnswersOnce) {
  testing_support::ScratchDir dir;
  testing_support::EnvOverride data("FH_DATA_DIR", dir.path());
  TaskPool pool(4);
  std::promise<CommandReply> a, b;
  auto make = [](std::string name, std::string bytes, std::promise<CommandReply>& p) {
    CommandRequest req{.name = "local_write", .raw_body = std::move(bytes), .headers = {{"x-name", std::move(name)}}};
    return Invoke{std::move(req), "main", [&p](CommandReply r) { p.set_value(std::move(r)); }};
  };
  EXPECT_TRUE(invoke_handler_once(make("a.csv", "A", a), pool));
  EXPECT_TRUE(invoke_handler_once(make("b.csv", "B", b), pool));
  EXPECT_TRUE(a.get_future().get().ok());
  EXPECT_TRUE(b.get_future().get().ok());
  EXPECT_EQ(testing_support::slurp(dir / "a.csv"), "A");
  EXPECT_EQ(testing_support::slurp(dir / "b.csv"), "B");
}

TEST(RunCommand, UnexpectedFaultsBecomeTexts) {
  const CommandFn throws = [](const CommandRequest&) -> CommandReply { throw std::runtime_error("boom"); };
  EXPECT_EQ(run_command(throws, CommandRequest{.name = "x"}).error, "x: boom");
}

}  // namespace
}  // namespace quill
