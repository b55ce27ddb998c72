#include "files/content_hash.hpp"

namespace quill::files {

namespace {

constexpr std::uint32_t c1 = 0xcc9e2d51;
constexpr std::uint32_t c2 = 0x1b873593;

constexpr std::uint32_t rotl(std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

// Little-endian blocks whatever the machine, as the page reads them.
std::uint32_t block_at(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

void ContentHasher::mix(std::uint32_t k) {
  k *= c1;
  k = rotl(k, 15);
  k *= c2;
  h_ ^= k;
  h_ = rotl(h_, 13);
  h_ = h_ * 5 + 0xe6546b64;
}

ContentHasher& ContentHasher::feed(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  size_ += n;
  while (carried_ > 0 && carried_ < 4 && n > 0) {
    carry_[carried_++] = *data++;
    --n;
  }
  if (carried_ == 4) {
    mix(block_at(carry_));
    carried_ = 0;
  }
  const std::size_t blocks = n / 4;
  for (std::size_t i = 0; i < blocks; ++i) mix(block_at(data + 4 * i));
  for (std::size_t i = 4 * blocks; i < n; ++i) carry_[carried_++] = data[i];
  return *this;
}

std::uint32_t ContentHasher::finish() const {
  std::uint32_t h = h_;
  std::uint32_t k = 0;
  switch (carried_) {
    case 3:
      k ^= static_cast<std::uint32_t>(carry_[2]) << 16;
      [[fallthrough]];
    case 2:
      k ^= static_cast<std::uint32_t>(carry_[1]) << 8;
      [[fallthrough]];
    case 1:
      k ^= carry_[0];
      k *= c1;
      k = rotl(k, 15);
      k *= c2;
      h ^= k;
  }
  h ^= static_cast<std::uint32_t>(size_);
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

std::uint32_t content_hash(std::string_view bytes) { return ContentHasher().feed(bytes).finish(); }

}  // namespace quill::files
