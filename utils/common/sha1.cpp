/*
 * Computes SHA-1 over data that arrives in pieces. update and final pass each 64-byte block to
 * sha1_compress, which folds it into the five chaining words. The sha1_chain calls all work on the
 * single g_Hash, so only one chain can run at a time: init, then calculate as often as needed,
 * then result. A new digest needs init again, because final clears the fill count but not the
 * chaining words or the length.
 */
#include "utils/common/sha1.h"

#include <utility>

#include "utils/common/byte_order.h"
#include "utils/common/digest_blocks.h"
#include "utils/common/module_state.h"

using zuk::digest::rotl;

sha1_state g_Hash;

namespace {

const zuk::StateReset reset_sha1_chain{"sha1_chain", [] { g_Hash.init(); }};

// Round r of 80, with the message schedule kept as a rolling window of 16
// words; unrolled by the compiler so that the variables rotate for free.
template <int r>
inline void sha1_round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d, std::uint32_t& e,
                       std::uint32_t (&w)[16]) {
  std::uint32_t wr;
  if constexpr (r < 16) {
    wr = w[r];
  } else {
    // The indices are r-3, r-8, r-14 and r-16 modulo 16: round 16 reads words 13, 8, 2 and 0, then
    // overwrites word 0, which no later round needs in its old form.
    wr = rotl(w[(r + 13) & 15] ^ w[(r + 8) & 15] ^ w[(r + 2) & 15] ^ w[r & 15], 1);
    w[r & 15] = wr;
  }
  std::uint32_t f, k;
  if constexpr (r < 20) {
    // Picks c's bit where b is 1 and d's where b is 0.
    f = d ^ (b & (c ^ d));
    k = 0x5A827999;
  } else if constexpr (r < 40) {
    f = b ^ c ^ d;
    k = 0x6ED9EBA1;
  } else if constexpr (r < 60) {
    // Each bit is the majority of b, c and d.
    f = (b & c) | (d & (b | c));
    k = 0x8F1BBCDC;
  } else {
    f = b ^ c ^ d;
    k = 0xCA62C1D6;
  }
  e += rotl(a, 5) + f + k + wr;
  b = rotl(b, 30);
}

// Five rounds starting at r; the roles of a..e rotate instead of the values.
template <int r>
inline void sha1_five(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t& e,
                      std::uint32_t (&w)[16]) {
  // Each call shifts the arguments by one place, so the e just updated serves as the next round's
  // a. After five calls the roles are back where they began, which lets the groups follow one
  // another with the same argument order.
  sha1_round<r>(a, b, c, d, e, w);
  sha1_round<r + 1>(e, a, b, c, d, w);
  sha1_round<r + 2>(d, e, a, b, c, w);
  sha1_round<r + 3>(c, d, e, a, b, w);
  sha1_round<r + 4>(b, c, d, e, a, w);
}

// Sixteen groups make the 80 rounds; the comma fold runs them left to right, as the rolling window
// requires.
template <int... groups>
inline void sha1_rounds(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t& e,
                        std::uint32_t (&w)[16], std::integer_sequence<int, groups...>) {
  (sha1_five<5 * groups>(a, b, c, d, e, w), ...);
}

}  // namespace

void sha1_compress(std::array<std::uint32_t, 5>& h, std::span<const std::uint8_t, 64> block) {
  std::uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = zuk::be::read32(block, 4 * i);

  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  sha1_rounds(a, b, c, d, e, w, std::make_integer_sequence<int, 16>());

  // Adding to the earlier values, not replacing them, chains each block to those before it.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

void sha1_state::init() {
  length_ = 0;
  h_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  curlen_ = 0;
}

void sha1_state::update(std::span<const std::uint8_t> data) {
  length_ += data.size();
  zuk::digest::feed(buf_, curlen_, data, [this](zuk::digest::Block b) { sha1_compress(h_, b); });
}

void sha1_state::final(std::span<std::uint8_t, SHA1_DIGEST_SIZE> digest) {
  zuk::digest::pad(buf_, curlen_, length_, [this](zuk::digest::Block b) { sha1_compress(h_, b); });
  curlen_ = 0;
  for (std::size_t i = 0; i < h_.size(); ++i) zuk::be::write32(digest, 4 * i, h_[i]);
}

int sha1_chain_init() {
  g_Hash.init();
  return 0;
}

int sha1_chain_calculate(std::span<const std::uint8_t> data) {
  g_Hash.update(data);
  return 0;
}

int sha1_chain_result(std::span<std::uint8_t, SHA1_DIGEST_SIZE> digest) {
  g_Hash.final(digest);
  return 0;
}
