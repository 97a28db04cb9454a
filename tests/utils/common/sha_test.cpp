/*
 * Checks SHA-1 and SHA-256 against published digests and against OpenSSL, with messages fed whole
 * and in pieces. Both follow the same sequence of start, any number of updates, and finish. The
 * sha1_chain functions work on one shared state, so only one such chain can run at a time, while
 * SHA-256 and sha1_state keep theirs in an object of the caller.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/utils/common/text_bytes.h"
#include "utils/common/sha1.h"
#include "utils/common/sha256.h"

namespace {

using common_test::bytes;

template <std::size_t N>
std::string to_hex(const std::array<std::uint8_t, N>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : digest) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

// Starts the shared chain anew each time, so nothing from an earlier chain enters the digest.
std::array<std::uint8_t, SHA1_DIGEST_SIZE> chain_sha1(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> out{};
  EXPECT_EQ(sha1_chain_init(), 0);
  EXPECT_EQ(sha1_chain_calculate(data), 0);
  EXPECT_EQ(sha1_chain_result(out), 0);
  return out;
}

std::array<std::uint8_t, SHA256_DIGEST_SIZE> csum_sha256(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> out{};
  sha2_csum(data, out);
  return out;
}

// FIPS 180 examples: one block, two blocks, and a million "a".
TEST(Sha, FipsExamples) {
  // 56 bytes: the mandatory padding byte and the 8-byte length bring it to 65, one more than a
  // block holds, so padding spills into a second block.
  const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::string million(1000000, 'a');

  EXPECT_EQ(to_hex(chain_sha1(bytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(to_hex(chain_sha1(bytes(two_blocks))), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(to_hex(chain_sha1(bytes(million))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(to_hex(chain_sha1({})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

  EXPECT_EQ(to_hex(csum_sha256(bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(to_hex(csum_sha256(bytes(two_blocks))),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(to_hex(csum_sha256(bytes(million))), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(to_hex(csum_sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Every length from 0 to 1024, fed whole and in random pieces, against OpenSSL.
TEST(Sha, AgreesWithOpenSslOnEveryLength) {
  // A fixed seed gives the same data and the same cuts in each run, so a failure can be repeated.
  std::mt19937 rng(20240601);
  std::vector<std::uint8_t> data(1024);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());

  // Going through each length covers all the ways a message can end within a 64-byte block,
  // including those where padding needs another block.
  for (std::size_t len = 0; len <= data.size(); ++len) {
    const std::span<const std::uint8_t> msg(data.data(), len);
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> ref1{};
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> ref256{};
    SHA1(msg.data(), msg.size(), ref1.data());
    SHA256(msg.data(), msg.size(), ref256.data());

    ASSERT_EQ(chain_sha1(msg), ref1) << "length " << len;
    ASSERT_EQ(csum_sha256(msg), ref256) << "length " << len;

    // Both hashes take the same pieces side by side; their states are independent.
    sha1_chain_init();
    sha2_context ctx;
    sha2_starts(ctx);
    for (std::size_t at = 0; at < len;) {
      // A piece has 0 to 149 bytes, so it may be empty, end inside a block or run across several.
      // An empty piece leaves at unchanged and the loop draws again, which also checks that an
      // empty update has no effect.
      const std::size_t n = std::min<std::size_t>(len - at, rng() % 150);
      sha1_chain_calculate(msg.subspan(at, n));
      sha2_update(ctx, msg.subspan(at, n));
      at += n;
    }
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> got1{};
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> got256{};
    sha1_chain_result(got1);
    sha2_finish(ctx, got256);
    ASSERT_EQ(got1, ref1) << "pieces, length " << len;
    ASSERT_EQ(got256, ref256) << "pieces, length " << len;
  }
}

// The first digest of each kind is thrown away. Bytes, length or chaining values left over from it
// would change the digest of "abc" that follows.
TEST(Sha, StatesRestartCleanly) {
  sha1_state one;
  one.update(bytes("something else first"));
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> out{};
  one.final(out);
  // Needed before reuse: final ends the message, and init returns the state to its starting
  // values.
  one.init();
  one.update(bytes("abc"));
  one.final(out);
  EXPECT_EQ(to_hex(out), "a9993e364706816aba3e25717850c26c9cd0d89d");

  sha2_context ctx;
  sha2_starts(ctx);
  sha2_update(ctx, bytes("xyz"));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> out256{};
  sha2_finish(ctx, out256);
  // The same rule for SHA-256: sha2_starts comes before the first update, also on a context that
  // was already finished.
  sha2_starts(ctx);
  sha2_update(ctx, bytes("abc"));
  sha2_finish(ctx, out256);
  EXPECT_EQ(to_hex(out256), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
