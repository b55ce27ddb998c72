// The generator's output, compiled: every fixture file comes back byte for byte
// under its key, whatever its name holds (spaces, quotes, backslash, UTF-8).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/embedded_files.hpp"

extern const quill::EmbeddedFileTable fixture_files;

namespace {

namespace fs = std::filesystem;

TEST(EmbedFiles, EveryFileRoundTripsUnderItsKey) {
  const fs::path root = EMBED_FIXTURE_DIR;
  std::size_t seen = 0;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    ++seen;
    const std::string key = "/" + fs::relative(item.path(), root).generic_string();
    const quill::EmbeddedFile* file = fixture_files.find(key);
    ASSERT_NE(file, nullptr) << key;
    std::ifstream in(item.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(quill::decompress(*file), bytes.str()) << key;
  }
  EXPECT_EQ(fixture_files.count, seen);
  EXPECT_LT(fixture_files.find("/sub/text.css")->size, 200u);  // text really is compressed
}

}  // namespace
