// SHA-1 (FIPS 180-1). The browser hashes message passwords through the one
// shared computation g_Hash and the sha1_chain_* calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t SHA1_DIGEST_SIZE = 20;

void sha1_compress(std::array<std::uint32_t, 5>& h, std::span<const std::uint8_t, 64> block);

class sha1_state {
 public:
  sha1_state() { init(); }

  void init();
  void update(std::span<const std::uint8_t> data);
  // Writes the digest; the state must be init()ed before it is fed again.
  void final(std::span<std::uint8_t, SHA1_DIGEST_SIZE> digest);

 private:
  std::uint64_t length_ = 0;  // bytes fed so far
  std::array<std::uint32_t, 5> h_{};
  std::size_t curlen_ = 0;  // bytes pending in buf_
  std::array<std::uint8_t, 64> buf_{};
};

// The shared computation of the sha1_chain_* calls. One caller at a time: the
// chain must be finished with sha1_chain_result before another starts.
extern sha1_state g_Hash;

// Start, feed and finish g_Hash; all return 0.
int sha1_chain_init();
int sha1_chain_calculate(std::span<const std::uint8_t> data);
int sha1_chain_result(std::span<std::uint8_t, SHA1_DIGEST_SIZE> digest);
