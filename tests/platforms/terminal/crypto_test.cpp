/*
 * Checks the terminal's CRC, SHA-1, random, key and triple-DES calls against results obtained
 * apart from them: a known check value, a bitwise CRC, OpenSSL's own digest and fixed outputs.
 * Null output pointers for the digest and the random number must give CRYPTO_FAILED.
 */
#include "platforms/terminal/crypto/crypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <string_view>

namespace {

TEST(Crypto, CrcIsCrc16Xmodem) {
  EXPECT_EQ(0x31C3, CryptoCrcCalculate("123456789", 9));  // the standard check value
  EXPECT_EQ(0, CryptoCrcCalculate("", 0));
}

// Every length against the CRC computed bit by bit: the long runs are taken
// eight bytes at a time, the rest byte by byte.
TEST(Crypto, CrcOfEveryLengthMatchesTheBitwiseCrc) {
  std::array<uint8_t, 300> data{};
  // The cast keeps the low 8 bits, giving 7, 138, 13 and so on; as 131 is odd, no value repeats
  // within 256 bytes, so misplaced bytes show up.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  for (std::size_t n = 0; n <= data.size(); ++n) {
    uint16_t want = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // The shift binds tighter than the xor, so the byte enters at the top, where the loop below
      // tests bit 15.
      want = static_cast<uint16_t>(want ^ data[i] << 8);
      for (int bit = 0; bit < 8; ++bit)
        want = static_cast<uint16_t>((want & 0x8000) != 0 ? (want << 1) ^ 0x1021 : want << 1);
    }
    EXPECT_EQ(want, CryptoCrcCalculate(data.data(), static_cast<uint32_t>(n))) << n;
  }
}

TEST(Crypto, ShaMatchesOpenSsl) {
  constexpr std::string_view data = "The quick brown fox jumps over the lazy dog";
  std::array<uint8_t, CRYPTO_SHA_SIZE> ours{};
  ASSERT_EQ(0, CryptoShaCalculate(data.data(), data.size(), ours.data()));
  std::array<uint8_t, CRYPTO_SHA_SIZE> reference{};
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), reference.data(), &size, EVP_sha1(), nullptr);
  EXPECT_EQ(reference, ours);
  EXPECT_EQ(CRYPTO_FAILED, CryptoShaCalculate(data.data(), data.size(), nullptr));
}

TEST(Crypto, RandomAndKeys) {
  uint32_t rnd = 0;
  EXPECT_EQ(0, CryptoRnd(&rnd));
  EXPECT_EQ(CRYPTO_FAILED, CryptoRnd(nullptr));
  const crypto_key_info key{1, 2, 3};
  EXPECT_EQ(0, CryptoRndKeyGenerate(&key));
  EXPECT_EQ(0, CryptoRemove(&key));
}

TEST(Crypto, Des3GivesZeros) {
  const crypto_key_info key{1, 2, 3};
  std::array<uint8_t, 16> in{};
  // A nonzero input, so that zeros in the output cannot be a copy of it.
  in.fill(0xA5);
  std::array<uint8_t, 16> out{};
  // Filled with ones so that the zeros must come from the call; done again before decoding for the
  // same reason.
  out.fill(0xFF);
  uint32_t out_size = 0;
  EXPECT_EQ(0, CryptoEncodeDES3(&key, in.data(), 16, out.data(), &out_size));
  EXPECT_EQ(16u, out_size);
  EXPECT_EQ((std::array<uint8_t, 16>{}), out);
  out.fill(0xFF);
  out_size = 0;
  EXPECT_EQ(0, CryptoDecodeDES3(&key, in.data(), 16, out.data(), &out_size));
  EXPECT_EQ(16u, out_size);
  EXPECT_EQ((std::array<uint8_t, 16>{}), out);
}

}  // namespace
