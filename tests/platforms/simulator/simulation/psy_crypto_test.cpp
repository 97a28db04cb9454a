/*
 * Checks the CRC and SHA-1 calls against known values and against OpenSSL, and the random number
 * against the clock. A CRC carries its state in the initial value the caller passes, while the SHA
 * chain lives in the shared system state, so the order of init, feed, one-shot and result calls
 * matters. The SHA tests reset that state first and then show which calls discard what was fed.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_state.h"

namespace {

using Digest = std::array<std::uint8_t, 20>;

Digest reference_sha1(std::string_view data) {
  Digest out{};
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha1(), nullptr);
  return out;
}

// Uses EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
std::uint16_t crc(std::string_view data, std::uint16_t initial) {
  std::uint16_t out = 0;
  EXPECT_EQ(psyCryCrcCalculate(data.data(), static_cast<std::uint32_t>(data.size()), initial, nullptr, &out), 0);
  return out;
}

TEST(PsyCrc, KnownValues) {
  EXPECT_EQ(crc("123456789", 0), 0x31C3);  // CRC-16/XMODEM check value
  EXPECT_EQ(crc("abc", 0xFFFF), 0x514A);
  EXPECT_EQ(crc("abc", 0), 0x9DD6);
  // Empty input hands the initial value back unchanged.
  EXPECT_EQ(crc("", 0x1234), 0x1234);
}

TEST(PsyCrc, ChainsThroughTheInitialValue) {
  // The result of one piece is the initial value of the next, so "12345" then "6789" gives the CRC
  // of "123456789".
  EXPECT_EQ(crc("6789", crc("12345", 0)), 0x31C3);
}

TEST(PsyCrc, RefusesATable) {
  const std::uint16_t table[256] = {};
  // A marker value, to show that a refused call leaves the output alone.
  std::uint16_t out = 0xBEEF;
  EXPECT_EQ(psyCryCrcCalculate("abc", 3, 0, table, &out), -1);
  EXPECT_EQ(out, 0xBEEF);
}

class PsySha : public ::testing::Test {
 protected:
  void SetUp() override { zuk::sim::psy_system().reset(); }

  static void feed(std::string_view data) {
    // A failure here ends only this helper, not the test that called it.
    ASSERT_EQ(psyCryShaChainCalculate(data.data(), static_cast<std::uint32_t>(data.size())), 0);
  }
  static Digest chain_result() {
    Digest out{};
    EXPECT_EQ(psyCryShaChainResult(out.data()), 0);
    return out;
  }
};

TEST_F(PsySha, OneShotMatchesTheStandardVector) {
  Digest out{};
  ASSERT_EQ(psyCryShaCalculate("abc", 3, out.data()), 0);
  const Digest expected = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                           0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_EQ(out, expected);
}

TEST_F(PsySha, ChainEqualsOneShotOfTheConcatenation) {
  // Includes an empty piece in the middle and one of 200 bytes, which spans several of SHA-1's
  // 64-byte blocks.
  const std::string parts[] = {"The quick brown fox ", "", "jumps over ", std::string(200, 'x')};
  std::string all;
  ASSERT_EQ(psyCryShaChainInit(), 0);
  for (const std::string& part : parts) {
    feed(part);
    all += part;
  }
  EXPECT_EQ(chain_result(), reference_sha1(all));

  Digest one_shot{};
  ASSERT_EQ(psyCryShaCalculate(all.data(), static_cast<std::uint32_t>(all.size()), one_shot.data()), 0);
  EXPECT_EQ(one_shot, reference_sha1(all));
}

TEST_F(PsySha, InitForgetsWhatWasFed) {
  feed("old");
  psyCryShaChainInit();
  feed("new");
  EXPECT_EQ(chain_result(), reference_sha1("new"));
}

TEST_F(PsySha, OneShotInTheMiddleDiscardsTheChain) {
  psyCryShaChainInit();
  feed("abc");
  Digest middle{};
  ASSERT_EQ(psyCryShaCalculate("xyz", 3, middle.data()), 0);
  EXPECT_EQ(middle, reference_sha1("xyz"));
  // No init comes before this feed: the one-shot has already emptied the chain, so the result
  // covers "def" alone, not "abcdef" or "xyzdef".
  feed("def");
  EXPECT_EQ(chain_result(), reference_sha1("def"));
}

// The value is predictable, being the clock reading itself. Equal bounds are accepted because all
// three calls can fall in the same second.
TEST(PsyRandom, IsTheTimeInSeconds) {
  std::uint32_t before = 0, rnd = 0, after = 0;
  psyGMTimeGet(&before);
  ASSERT_EQ(psyCryRndNextRandom(&rnd), 0);
  psyGMTimeGet(&after);
  EXPECT_GE(rnd, before);
  EXPECT_LE(rnd, after);
}

}  // namespace
