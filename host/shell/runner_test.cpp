// The program runner's parts that need no window: the command table's dispatch,
// the guard, the start-up thread and the exit-code path.
#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <new>
#include <thread>

#include "shell/command_table.hpp"
#include "shell/program_exit.hpp"
#include "shell/startup_thread.hpp"

namespace quill {
namespace {

// Replies with the request's name as JSON, so a reply shows which row answered it.
CommandReply echo(const CommandRequest& req) { return CommandReply::json(req.name); }

// Each name is close to a row but not equal (other case, a prefix, spaces, a trailing NUL, empty,
// longer, a shell command name), and dispatch must decline each.
TEST(CommandTable, OnlyTheExactNameMatchesAndAnythingElseIsLeftToTheShell) {
  TaskPool pool(2);
  const std::vector<Command> table{{"info", echo, RunOn::now}, {"install", echo, RunOn::task}};
  // Giving the length 5 keeps the NUL, so the name is "info" plus one more byte.
  for (const std::string& name : std::vector<std::string>{"INFO", "inf", "info ", " info", std::string("info\0", 5), "",
                                                          "installs", "plugin:app|version"}) {
    bool answered = false;
    // The responder only sets `answered`, so any reply to a declined call would show below.
    Invoke call{{.name = name}, "main", [&](CommandReply) { answered = true; }};
    EXPECT_FALSE(dispatch(table, call, pool)) << name;
    EXPECT_TRUE(call.responder) << name << ": the call stays the shell's to answer";
    EXPECT_FALSE(answered) << name;
  }
}

TEST(CommandTable, NowAnswersInsideTheDispatcherAndATaskAnswersLaterOnAWorker) {
  TaskPool pool(2);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  // The task body blocks on `gate` until the test opens it, so dispatch is seen to return before
  // the task has replied.
  const auto blocked = [gate](const CommandRequest& req) {
    gate.wait();
    return CommandReply::json(req.name);
  };
  const auto here = std::this_thread::get_id();
  std::thread::id now_thread, task_thread;
  std::promise<CommandReply> task_reply;
  std::optional<CommandReply> now_reply;
  {
    // The table goes out of scope before the task runs: the task keeps its own body.
    const std::vector<Command> table{{"info", echo, RunOn::now}, {"install", blocked, RunOn::task}};
    Invoke now{{.name = "info"}, "main", [&](CommandReply r) {
                 now_thread = std::this_thread::get_id();
                 now_reply = std::move(r);
               }};
    ASSERT_TRUE(dispatch(table, now, pool));
    ASSERT_TRUE(now_reply.has_value()) << "answered before the dispatcher returned";
    // A `now` row ran on the dispatching thread, here the test's own.
    EXPECT_EQ(now_thread, here);
    EXPECT_EQ(now_reply->json_value(), "info");

    Invoke task{{.name = "install"}, "main", [&](CommandReply r) {
                  task_thread = std::this_thread::get_id();
                  task_reply.set_value(std::move(r));
                }};
    ASSERT_TRUE(dispatch(table, task, pool));  // returns while the body still waits
  }
  // Opening the gate lets the worker finish the body; `get` then waits for its reply.
  release.set_value();
  const CommandReply r = task_reply.get_future().get();
  EXPECT_EQ(r.json_value(), "install");
  // The task replied from a pool worker, not the dispatching thread.
  EXPECT_NE(task_thread, here);
}

TEST(CommandTable, TheGuardTurnsEveryFaultIntoATextThePageCanShow) {
  struct Case {
    CommandBody body;
    std::string text;
  };
  // InvalidArgs keeps its text; other exceptions get the command name and ": " in front; bad_alloc
  // and a non-exception throw get fixed texts.
  const std::vector<Case> cases{
      {[](const CommandRequest&) -> CommandReply { throw InvalidArgs("invalid args `dir` for command `x`: ..."); },
       "invalid args `dir` for command `x`: ..."},
      {[](const CommandRequest&) -> CommandReply { throw std::runtime_error("boom"); }, "x: boom"},
      {[](const CommandRequest&) -> CommandReply { throw std::bad_alloc(); }, "x: out of memory"},
      {[](const CommandRequest&) -> CommandReply { throw 7; }, "x: unexpected failure"},
  };
  for (const Case& c : cases) {
    // The guard is called directly with a request named "x", hence the "x: " prefix.
    const CommandReply r = run_guarded(c.body, CommandRequest{.name = "x"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.error, c.text);
  }
  // A task's fault is answered too, not lost on its worker.
  TaskPool pool(1);
  std::promise<CommandReply> reply;
  // The runtime_error body again, now as a task row, so the throw happens on a worker.
  const std::vector<Command> table{{"x", cases[1].body, RunOn::task}};
  Invoke call{{.name = "x"}, "main", [&](CommandReply r) { reply.set_value(std::move(r)); }};
  ASSERT_TRUE(dispatch(table, call, pool));
  // The same text as the direct call shows the guard also wraps bodies run by the pool.
  EXPECT_EQ(reply.get_future().get().error, "x: boom");
}

TEST(ProgramExit, EachEndOfTheShellHasOneCodeAndLine) {
  struct Case {
    ShellOutcome outcome;
    int code;
    std::string message;
  };
  const std::vector<Case> cases{
      {{ShellEnd::closed, ""}, 0, ""},
      {{ShellEnd::forwarded, ""}, 0, ""},
      // The shell has shown the refusal already; nothing more is written.
      {{ShellEnd::refused, "the folder is open elsewhere"}, 3, ""},
      {{ShellEnd::build_failed, "cannot open the display"}, 101, "error while running X: cannot open the display"},
      {{ShellEnd::setup_failed, "the web view could not be created"},
       101,
       "Failed to setup app: the web view could not be created"},
  };
  for (const Case& c : cases) {
    // The opening stands for a program's build-failure text; only build_failed uses it, joined to
    // the outcome text with ": ".
    const ProgramExit e = exit_for(c.outcome, "error while running X");
    EXPECT_EQ(e.code, c.code) << c.message;
    EXPECT_EQ(e.message, c.message);
  }
}

TEST(StartupThread, BuildsOnItsOwnThreadWithAnEightMiBStack) {
  std::size_t stack = 0;
  std::thread::id builder;
  auto built = build_on_startup_thread([&] {
    builder = std::this_thread::get_id();
    pthread_attr_t attr;
    // Reads the running thread's attributes, so `stack` gets the size the start-up thread was
    // created with.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    ShellSettings s;
    s.app_name = "built";
    return s;
  });
  ASSERT_TRUE(std::holds_alternative<ShellSettings>(built));
  EXPECT_EQ(std::get<ShellSettings>(built).app_name, "built");
  EXPECT_NE(builder, std::this_thread::get_id());
  // At least, not equal: the reported size may exceed the requested one.
  EXPECT_GE(stack, kStartupStackBytes);
}

TEST(StartupThread, AFailedBuildEndsTheStartWith101AndOneLine) {
  // The declared return type lets a lambda that only throws still fit the builder's signature.
  auto built = build_on_startup_thread([]() -> ShellSettings { throw std::runtime_error("no icon table"); });
  ASSERT_TRUE(std::holds_alternative<ProgramExit>(built));
  const ProgramExit& e = std::get<ProgramExit>(built);
  EXPECT_EQ(e.code, 101);
  // The exception's what() follows a fixed opening; the program's own build-failure text plays no
  // part at this stage.
  EXPECT_EQ(e.message, "creating the generated context panicked: no icon table");
}

}  // namespace
}  // namespace quill
