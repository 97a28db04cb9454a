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
  in.fill(0xA5);
  std::array<uint8_t, 16> out{};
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
