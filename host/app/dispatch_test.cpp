#include "app/dispatch.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>

#include "broker/broker_commands.hpp"
#include "files/file_commands.hpp"
#include "files/test_support.hpp"

namespace quill {
namespace {

using CommandFn = CommandReply (*)(const CommandRequest&);

// The function a row of the host's table runs, or null when no row has that name.
CommandFn command_named(std::string_view name) {
  const Command* row = find_command(host_commands(), name);
  if (!row) return nullptr;
  const CommandFn* fn = row->body.target<CommandFn>();
  return fn ? *fn : nullptr;
}

struct NameCase {
  std::string name;
  CommandFn command;
};

class Matching : public ::testing::TestWithParam<NameCase> {};

TEST_P(Matching, ExactBytesOnly) { EXPECT_EQ(command_named(GetParam().name), GetParam().command); }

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
  std::set<std::string_view> names;
  for (const Command& c : host_commands()) {
    EXPECT_EQ(c.run_on, RunOn::task) << c.name;
    EXPECT_TRUE(names.insert(c.name).second) << c.name << " has two rows";
  }
}

// The names in the page's list of the host commands it calls (the quoted texts of its
// HOST_COMMANDS array), or an empty set when the list is not found there.
std::set<std::string> page_command_names(const std::string& source) {
  std::set<std::string> names;
  const std::regex list(R"(HOST_COMMANDS\s*=\s*\[([^\]]*)\])");
  std::smatch found;
  if (!std::regex_search(source, found, list)) return names;
  const std::string items = found[1].str();
  const std::regex quoted(R"(['"]([^'"]*)['"])");
  for (auto it = std::sregex_iterator(items.begin(), items.end(), quoted); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1].str());
  return names;
}

// The page may call only commands the host has, and every host command has its caller
// in the page: a name changed or added on one side alone fails here.
TEST(HostCommands, AreTheCommandsThePageCalls) {
  std::ifstream file(QUILL_PAGE_HOST_COMMANDS);
  ASSERT_TRUE(file) << "cannot read " << QUILL_PAGE_HOST_COMMANDS;
  std::stringstream source;
  source << file.rdbuf();
  const std::set<std::string> page = page_command_names(source.str());
  ASSERT_FALSE(page.empty()) << "no HOST_COMMANDS list in " << QUILL_PAGE_HOST_COMMANDS;

  std::set<std::string> host;
  for (const Command& c : host_commands()) host.emplace(c.name);
  EXPECT_THAT(host, ::testing::ContainerEq(page));
}

TEST(HostDispatch, UnknownNameIsLeftUntouched) {
  TaskPool pool(2);
  bool answered = false;
  Invoke call{{.name = "nope"}, "main", [&](CommandReply) { answered = true; }};
  EXPECT_FALSE(dispatch(host_commands(), call, pool));
  EXPECT_TRUE(call.responder);  // still the caller's to answer
  EXPECT_FALSE(answered);
}

TEST(HostDispatch, EachCallRunsAsItsOwnTaskAndAnswersOnce) {
  testing_support::ScratchDir dir;
  testing_support::EnvOverride data("FH_DATA_DIR", dir.path());
  TaskPool pool(4);
  std::promise<CommandReply> a, b;
  auto make = [](std::string name, std::string bytes, std::promise<CommandReply>& p) {
    CommandRequest req{.name = "local_write", .raw_body = std::move(bytes), .headers = {{"x-name", std::move(name)}}};
    return Invoke{std::move(req), "main", [&p](CommandReply r) { p.set_value(std::move(r)); }};
  };
  Invoke write_a = make("a.csv", "A", a);
  Invoke write_b = make("b.csv", "B", b);
  EXPECT_TRUE(dispatch(host_commands(), write_a, pool));
  EXPECT_TRUE(dispatch(host_commands(), write_b, pool));
  EXPECT_TRUE(a.get_future().get().ok());
  EXPECT_TRUE(b.get_future().get().ok());
  EXPECT_EQ(testing_support::slurp(dir / "a.csv"), "A");
  EXPECT_EQ(testing_support::slurp(dir / "b.csv"), "B");
}

}  // namespace
}  // namespace quill
