// SHA-256 (FIPS 180-2). Callers own their contexts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t SHA256_DIGEST_SIZE = 32;

struct sha2_context {
  std::uint64_t total = 0;  // bytes fed so far
  std::array<std::uint32_t, 8> state{};
  std::size_t used = 0;  // bytes pending in buffer
  std::array<std::uint8_t, 64> buffer{};
};

void sha2_starts(sha2_context& ctx);
void sha2_update(sha2_context& ctx, std::span<const std::uint8_t> input);
// Writes the digest; the context must be restarted before it is fed again.
void sha2_finish(sha2_context& ctx, std::span<std::uint8_t, SHA256_DIGEST_SIZE> output);
// Compresses one block into the chaining words.
void sha2_process(sha2_context& ctx, std::span<const std::uint8_t, 64> data);
// Start, update and finish at once.
void sha2_csum(std::span<const std::uint8_t> input, std::span<std::uint8_t, SHA256_DIGEST_SIZE> output);
