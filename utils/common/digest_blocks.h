// Block buffering and padding shared by the 64-byte-block digests (SHA-1,
// SHA-256). Whole blocks are compressed straight from the caller's input; only
// a partial block is copied.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "utils/common/byte_order.h"

namespace zuk::digest {

inline constexpr std::size_t kBlockSize = 64;
using Block = std::span<const std::uint8_t, kBlockSize>;

// Feeds `input` through `compress(Block)`; `used` bytes of `buffer` are pending.
template <typename Compress>
void feed(std::array<std::uint8_t, kBlockSize>& buffer, std::size_t& used,
          std::span<const std::uint8_t> input, Compress&& compress) {
  if (used > 0) {
    const std::size_t take = std::min(kBlockSize - used, input.size());
    std::copy_n(input.begin(), take, buffer.begin() + used);
    used += take;
    input = input.subspan(take);
    if (used < kBlockSize) return;
    compress(Block(buffer));
    used = 0;
  }
  while (input.size() >= kBlockSize) {
    compress(input.first<kBlockSize>());
    input = input.subspan(kBlockSize);
  }
  std::copy(input.begin(), input.end(), buffer.begin());
  used = input.size();
}

// Appends the 0x80 marker, zeros and the message length in bits (64-bit
// big-endian), compressing the last one or two blocks.
template <typename Compress>
void pad(std::array<std::uint8_t, kBlockSize>& buffer, std::size_t used, std::uint64_t total_bytes,
         Compress&& compress) {
  buffer[used++] = 0x80;
  if (used > kBlockSize - 8) {
    std::fill(buffer.begin() + used, buffer.end(), 0);
    compress(Block(buffer));
    used = 0;
  }
  std::fill(buffer.begin() + used, buffer.end() - 8, 0);
  const std::uint64_t bits = total_bytes << 3;
  be::write32(buffer, kBlockSize - 8, static_cast<std::uint32_t>(bits >> 32));
  be::write32(buffer, kBlockSize - 4, static_cast<std::uint32_t>(bits));
  compress(Block(buffer));
}

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace zuk::digest
