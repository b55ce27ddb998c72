/*
 * Builds a throwaway dri folder for each case under the temp directory and checks compositing_for
 * against it: no folder, an empty folder, a display-only node and render nodes.
 */
#include "shell/compositing.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quill {
namespace {

namespace fs = std::filesystem;

struct DriCase {
  const char* what;
  std::vector<std::string> nodes;  // entries of the dri folder; empty: an empty folder
  bool folder = true;
  Compositing expected;
};

class CompositingFor : public ::testing::TestWithParam<DriCase> {};

TEST_P(CompositingFor, FollowsTheRenderNodes) {
  const DriCase& c = GetParam();
  // Parameterised test names contain '/', so it is replaced to keep the name one path component;
  // the pid keeps parallel runs apart.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '-');
  const fs::path dir = fs::temp_directory_path() / ("quill-dri-" + std::to_string(::getpid()) + "-" + name);
  // Clears leftovers from an earlier aborted run before the folder is built.
  fs::remove_all(dir);
  if (c.folder) {
    // A by-path subfolder is always made, so a subdirectory whose name does not start with renderD
    // must not count as a render node.
    fs::create_directories(dir / "by-path");
    for (const std::string& node : c.nodes) std::ofstream(dir / node).put('\n');
  }
  EXPECT_EQ(compositing_for(dir), c.expected) << c.what;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CompositingFor,
    ::testing::Values(DriCase{"no dri folder (container, Xvfb)", {}, false, Compositing::off},
                      DriCase{"an empty dri folder", {}, true, Compositing::off},
                      DriCase{"a display-only node (virtual framebuffer)", {"card0"}, true, Compositing::off},
                      DriCase{"a GPU", {"card0", "renderD128"}, true, Compositing::automatic},
                      DriCase{"a render node alone", {"renderD129"}, true, Compositing::automatic}));

}  // namespace
}  // namespace quill
