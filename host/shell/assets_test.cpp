/*
 * Tests the asset rules against a small in-memory table: Export compresses a map of files with
 * Brotli and exposes them as an EmbeddedFileTable, sample builds one shared table shaped like a
 * real export, and the cases check the lookup order, path decoding, decompression, the
 * missing-index case and content types by signature and by extension.
 */
#include "shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quill {
namespace {

// A small export, compressed and sorted like the generated table.
class Export {
 public:
  explicit Export(std::map<std::string, std::string> files) {
    for (auto& [key, raw] : files) {
      // Sized to the encoder's worst case plus a margin; size goes in as the buffer's capacity and
      // comes back as the compressed length, which the resize then keeps.
      std::string packed(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
      std::size_t size = packed.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                            reinterpret_cast<const uint8_t*>(raw.data()), &size,
                            reinterpret_cast<uint8_t*>(packed.data()));
      packed.resize(size);
      keys_.push_back(key);
      blobs_.push_back(std::move(packed));
      raws_.push_back(raw.size());
    }
    // Entries are built in a second pass because they point at the blob bytes, which a vector
    // growing during the first pass could move.
    for (std::size_t i = 0; i < keys_.size(); ++i)
      entries_.push_back(
          {keys_[i], reinterpret_cast<const unsigned char*>(blobs_[i].data()), blobs_[i].size(), raws_[i]});
  }
  // The table refers to entries_, so the Export must outlive any table taken from it.
  EmbeddedFileTable table() const { return {entries_.data(), entries_.size()}; }

 private:
  std::vector<std::string> keys_, blobs_;
  std::vector<std::size_t> raws_;
  std::vector<EmbeddedFile> entries_;
};

// Static, so every test shares one table built on first use; std::map hands the keys over sorted.
const Export& sample() {
  static const Export e({
      {"/404.html", "not found shell"},
      {"/_next/static/chunks/main.js", "js"},
      {"/analytics/index.html", "analytics shell"},
      {"/analytics/index.txt", "analytics payload"},
      {"/index.html", "dashboard shell"},
      {"/index.txt", "dashboard payload"},
      {"/notes.html", "notes shell"},
      {"/r\xC3\xA9sum\xC3\xA9/index.html", "accented"},
      {"/a b/index.html", "spaced"},
  });
  return e;
}

struct ResolveCase {
  std::string request;
  std::string key;
};

class ResolveAsset : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveAsset, FollowsTheResolutionOrder) {
  const EmbeddedFileTable table = sample().table();
  const EmbeddedFile* hit = resolve_asset(table, GetParam().request);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->key, GetParam().key);
}

// Example: "/analytics" misses "/analytics" and "/analytics.html", then hits
// "/analytics/index.html"; "/%FF" decodes to U+FFFD, matches nothing and falls back to
// "/index.html".
INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveAsset,
    ::testing::Values(ResolveCase{"/", "/index.html"}, ResolveCase{"", "/index.html"},
                      ResolveCase{"/analytics/", "/analytics/index.html"},
                      ResolveCase{"/analytics", "/analytics/index.html"},
                      ResolveCase{"/analytics/index.txt?_rsc=1x2", "/analytics/index.txt"},
                      ResolveCase{"/index.txt?anything=at&all", "/index.txt"},
                      ResolveCase{"/analytics/#section", "/analytics/index.html"}, ResolveCase{"/notes", "/notes.html"},
                      ResolveCase{"/404.html", "/404.html"}, ResolveCase{"/no/such/folder/", "/index.html"},
                      ResolveCase{"/analytics//", "/index.html"},  // only one slash is dropped
                      ResolveCase{"/r%C3%A9sum%C3%A9/", "/r\xC3\xA9sum\xC3\xA9/index.html"},
                      ResolveCase{"/a%20b/", "/a b/index.html"}, ResolveCase{"/%FF", "/index.html"},
                      ResolveCase{"/_next/static/chunks/main.js?v=3", "/_next/static/chunks/main.js"}));

TEST(AssetPath, StripsQueryOneSlashAndDecodes) {
  EXPECT_EQ(asset_path("/trades/?id=7#top"), "trades");
  EXPECT_EQ(asset_path("/?x"), "index.html");
  EXPECT_EQ(asset_path("/%FFx"), "\xEF\xBF\xBDx");
  // An escaped slash is decoded like any other byte and then acts as a separator in the key.
  EXPECT_EQ(asset_path("/a%2Fb"), "a/b");
}

TEST(EmbeddedFiles, DecompressGivesTheExactBytes) {
  const EmbeddedFileTable table = sample().table();
  const EmbeddedFile* f = table.find("/analytics/index.txt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(decompress(*f), "analytics payload");
  // find is exact: a folder name without its file gets no fallback here.
  EXPECT_EQ(table.find("/analytics"), nullptr);
  EXPECT_EQ(table.find("/zzz"), nullptr);
}

TEST(EmbeddedFiles, DamagedStreamIsReportedNotServed) {
  const unsigned char junk[] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The test expects the bytes of a damaged stream to give nullopt rather than a partial result.
  EXPECT_FALSE(decompress(EmbeddedFile{"/x", junk, sizeof junk, 10}).has_value());
}

TEST(EmbeddedFiles, TableWithoutIndexResolvesNothing) {
  const Export e(std::map<std::string, std::string>{{"/only.js", "x"}});
  EXPECT_EQ(resolve_asset(e.table(), "/missing"), nullptr);
}

TEST(ContentType, SignatureFirstThenExtension) {
  // The signature outweighs the extension: a .woff2 name and an unknown .bin name get the same
  // type from the same leading bytes.
  EXPECT_EQ(content_type_for("/_next/static/media/font.woff2", "wOF2...."), "application/font-woff");
  EXPECT_EQ(content_type_for("/odd.bin", "wOF2...."), "application/font-woff");
  EXPECT_EQ(content_type_for("/index.html", "<!DOCTYPE html>"), "text/html");
  EXPECT_EQ(content_type_for("/a.js", "x"), "text/javascript");
  EXPECT_EQ(content_type_for("/a.css", "x"), "text/css");
  EXPECT_EQ(content_type_for("/index.txt", "x"), "text/plain");
  EXPECT_EQ(content_type_for("/icon.png", "\x89PNG\r\n\x1a\n..."), "image/png");
  EXPECT_EQ(content_type_for("/blob", "x"), "application/octet-stream");
}

}  // namespace
}  // namespace quill
