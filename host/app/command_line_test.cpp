/*
 * Checks read_command_line against a table of argument lists, each paired with the action,
 * automation flag and refusal text it should produce, and checks that the help text names every
 * option and the data-folder variable.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace quill {
namespace {

// One table row: the arguments and the three StartRequest fields they should yield; refusal is
// empty in every row that is not refused.
struct Case {
  std::vector<std::string_view> args;
  StartAction action;
  bool automation;
  std::string refusal;
};

TEST(CommandLine, ReadsEachForm) {
  const Case cases[] = {
      {{}, StartAction::run, false, ""},
      {{"--automation"}, StartAction::run, true, ""},
      {{"--help"}, StartAction::help, false, ""},
      {{"-h"}, StartAction::help, false, ""},
      {{"--version"}, StartAction::version, false, ""},
      {{"--automation", "--version"}, StartAction::version, true, ""},
      {{"--bogus"}, StartAction::refuse, false, "unknown option: --bogus (see --help)"},
      {{"--automation", "notes.csv"}, StartAction::refuse, true, "unexpected argument: notes.csv (see --help)"},
      // The first thing that is not understood decides, even before --help.
      {{"--verbose", "--help"}, StartAction::refuse, false, "unknown option: --verbose (see --help)"},
  };
  for (const Case& c : cases) {
    const StartRequest request = read_command_line(c.args);
    // The first argument, or (none) for an empty list, labels a failing row so it can be found in
    // the table.
    EXPECT_EQ(request.action, c.action) << (c.args.empty() ? "(none)" : c.args.front());
    EXPECT_EQ(request.automation, c.automation);
    EXPECT_EQ(request.refusal, c.refusal);
  }
}

TEST(CommandLine, UsageNamesOptionsAndDataFolderSetting) {
  const std::string text = usage_text("Quillary");
  EXPECT_TRUE(text.starts_with("Usage: Quillary "));
  for (const char* word : {"--help", "--version", "--automation", "FH_DATA_DIR"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace quill
