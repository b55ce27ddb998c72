/*
 * Round-trips synthetic CSV text through deflate_bytes and inflate_bytes and checks that random or
 * empty input is refused. It also checks that inflate rejects truncated, padded, wrongly sized or
 * corrupted streams.
 */
#include "shell/compress.hpp"

#include <gtest/gtest.h>

#include <random>

namespace quill {
namespace {

// Rows like a trades table: repetitive but not uniform, with multi-byte text.
std::string journal_text(std::size_t size) {
  std::string text = "id,account_id,open_time,pnl_usd,reflection\r\n";
  // Appends whole rows until the text reaches size, then cuts it to exactly size, so the text may
  // end mid-row, even inside a multi-byte character.
  for (int i = 0; text.size() < size; ++i)
    text += "trade-" + std::to_string(i * 7919) + ",acc-1,2026-03-0" + std::to_string(i % 9 + 1) +
            "T10:" + std::to_string(10 + i % 50) + ":00.000Z," + std::to_string(i % 301 - 150) +
            ".25,\"Held the plan – €, \"\"quoted\"\"\"\r\n";
  text.resize(size);
  return text;
}

std::string random_bytes(std::size_t size) {
  // A fixed seed gives the same bytes on every run, so the refusal is repeatable.
  std::mt19937 gen(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(gen());
  return bytes;
}

TEST(Compress, TextRoundTripsByteForByte) {
  // Sizes at the compression threshold, one byte past it, and 3 MiB (3 << 20).
  for (std::size_t size : {kCompressFrom, kCompressFrom + 1, std::size_t{3} << 20}) {
    const std::string text = journal_text(size);
    const std::optional<std::string> packed = deflate_bytes(text);
    ASSERT_TRUE(packed) << size;
    EXPECT_LT(packed->size(), text.size() / 4) << size;
    EXPECT_EQ(inflate_bytes(*packed, text.size()), text) << size;
  }
}

TEST(Compress, BytesThatDoNotShrinkAreLeftAlone) {
  EXPECT_FALSE(deflate_bytes(random_bytes(kCompressFrom)));
  // For empty input the output limit works out to 0 bytes, so nothing fits and nullopt comes back.
  EXPECT_FALSE(deflate_bytes(""));
}

TEST(Compress, InflateRefusesWhatIsNotOneWholeStream) {
  const std::string text = journal_text(kCompressFrom);
  const std::string packed = *deflate_bytes(text);
  EXPECT_FALSE(inflate_bytes(packed.substr(0, packed.size() - 1), text.size()));  // cut short
  EXPECT_FALSE(inflate_bytes(packed + "x", text.size()));                         // trailing bytes
  EXPECT_FALSE(inflate_bytes(packed, text.size() + 1));                           // wrong length
  std::string flipped = packed;
  flipped[flipped.size() - 1] ^= 1;  // the checksum no longer matches
  EXPECT_FALSE(inflate_bytes(flipped, text.size()));
}

}  // namespace
}  // namespace quill
