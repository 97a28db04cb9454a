/*
 * Computes SHA-256 digests over a context the caller owns. Starting a context sets its chaining
 * words, updating runs compress on the blocks gathered from the input, and finishing pads the rest
 * and writes the words out. Inside compress, templates expand the 64 rounds over a working copy of
 * the chaining words and a 16-word schedule, and the result is added back to the chaining words.
 */
#include "utils/common/sha256.h"

#include <utility>

#include "utils/common/byte_order.h"
#include "utils/common/digest_blocks.h"

using zuk::digest::rotr;

namespace {

// Indexed by round number in sha256_round, so the order of the entries matters as much as their
// values.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

// Round r of 64, with the message schedule kept as a rolling window of 16
// words; unrolled by the compiler so that the variables rotate for free.
template <int r>
inline void sha256_round(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d, std::uint32_t e,
                         std::uint32_t f, std::uint32_t g, std::uint32_t& h, std::uint32_t (&w)[16]) {
  std::uint32_t wr;
  if constexpr (r < 16) {
    wr = w[r];
  } else {
    // The window holds the last 16 schedule words, so slot (r + 1) & 15 is word r-15, (r + 14) &
    // 15 is word r-2 and (r + 9) & 15 is word r-7. For r = 16 these are slots 1, 14 and 9, while
    // slot 0 still holds word 0.
    const std::uint32_t w15 = w[(r + 1) & 15];
    const std::uint32_t w2 = w[(r + 14) & 15];
    const std::uint32_t s0 = rotr(w15, 7) ^ rotr(w15, 18) ^ (w15 >> 3);
    const std::uint32_t s1 = rotr(w2, 17) ^ rotr(w2, 19) ^ (w2 >> 10);
    wr = w[r & 15] + s0 + w[(r + 9) & 15] + s1;
    // Replaces word r-16, which no later round needs; later rounds do read the new word.
    w[r & 15] = wr;
  }
  // The term g ^ (e & (f ^ g)) takes the bit of f where e is 1 and of g where e is 0. The old h is
  // used up here, before it is overwritten below.
  const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + (g ^ (e & (f ^ g))) + kRound[r] + wr;
  const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) | (c & (a | b)));
  // Only d and h change; the next call passes them in the places of e and a.
  d += t1;
  h = t1 + t2;
}

// Eight rounds starting at r; the roles of a..h rotate instead of the values.
template <int r>
inline void sha256_eight(std::uint32_t (&v)[8], std::uint32_t (&w)[16]) {
  // The names are references into v, so the rounds update it in place. After eight calls each name
  // is back in its own place.
  auto& [a, b, c, d, e, f, g, h] = v;
  sha256_round<r>(a, b, c, d, e, f, g, h, w);
  sha256_round<r + 1>(h, a, b, c, d, e, f, g, w);
  sha256_round<r + 2>(g, h, a, b, c, d, e, f, w);
  sha256_round<r + 3>(f, g, h, a, b, c, d, e, w);
  sha256_round<r + 4>(e, f, g, h, a, b, c, d, w);
  sha256_round<r + 5>(d, e, f, g, h, a, b, c, w);
  sha256_round<r + 6>(c, d, e, f, g, h, a, b, w);
  sha256_round<r + 7>(b, c, d, e, f, g, h, a, w);
}

template <int... groups>
inline void sha256_rounds(std::uint32_t (&v)[8], std::uint32_t (&w)[16], std::integer_sequence<int, groups...>) {
  (sha256_eight<8 * groups>(v, w), ...);
}

void compress(std::array<std::uint32_t, 8>& h, std::span<const std::uint8_t, 64> block) {
  std::uint32_t w[16];
  // Message words are big-endian whatever the host's byte order.
  for (int i = 0; i < 16; ++i) w[i] = zuk::be::read32(block, 4 * i);

  std::uint32_t v[8] = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]};
  sha256_rounds(v, w, std::make_integer_sequence<int, 8>());
  // Adding to the old words, not replacing them, chains each block to those before it.
  for (int i = 0; i < 8; ++i) h[i] += v[i];
}

}  // namespace

void sha2_starts(sha2_context& ctx) {
  ctx.total = 0;
  ctx.state = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
  ctx.used = 0;
}

// Bypasses total and buffer, so blocks given here are not in the length that sha2_finish pads
// with.
void sha2_process(sha2_context& ctx, std::span<const std::uint8_t, 64> data) { compress(ctx.state, data); }

void sha2_update(sha2_context& ctx, std::span<const std::uint8_t> input) {
  ctx.total += input.size();
  zuk::digest::feed(ctx.buffer, ctx.used, input, [&ctx](zuk::digest::Block b) { compress(ctx.state, b); });
}

void sha2_finish(sha2_context& ctx, std::span<std::uint8_t, SHA256_DIGEST_SIZE> output) {
  // Padding can compress further blocks, so the state words may be written out only afterwards.
  zuk::digest::pad(ctx.buffer, ctx.used, ctx.total, [&ctx](zuk::digest::Block b) { compress(ctx.state, b); });
  ctx.used = 0;
  for (std::size_t i = 0; i < ctx.state.size(); ++i) zuk::be::write32(output, 4 * i, ctx.state[i]);
}

void sha2_csum(std::span<const std::uint8_t> input, std::span<std::uint8_t, SHA256_DIGEST_SIZE> output) {
  sha2_context ctx;
  sha2_starts(ctx);
  sha2_update(ctx, input);
  sha2_finish(ctx, output);
}
