// The kernel's check of a certification-authority key: SHA-1 over RID,
// index, modulus and exponent, or an all-zero hash.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <vector>

#include "platforms/terminal/emv/emv_rsa_key.h"

namespace {

amgRsaKeyCheckData_t sample_key() {
  amgRsaKeyCheckData_t k{};
  k.KeyIndicator = 0x92;
  const uint8_t rid[] = {0xA0, 0, 0, 0, 3};
  std::memcpy(k.Rid, rid, sizeof rid);
  k.KeyLength = 176;
  for (int i = 0; i < k.KeyLength; ++i) k.Key[i] = static_cast<uint8_t>(i * 7 + 1);
  k.ExponentLength = 3;
  k.Exponent[0] = 1;
  k.Exponent[2] = 1;
  return k;
}

// The digest as EMV defines it, computed apart.
void sign(amgRsaKeyCheckData_t& k) {
  std::vector<uint8_t> data(k.Rid, k.Rid + 5);
  data.push_back(k.KeyIndicator);
  data.insert(data.end(), k.Key, k.Key + k.KeyLength);
  data.insert(data.end(), k.Exponent, k.Exponent + k.ExponentLength);
  SHA1(data.data(), data.size(), k.Hash);
}

TEST(EmvRsaKey, TheHashOfRidIndexModulusAndExponentPasses) {
  amgRsaKeyCheckData_t k = sample_key();
  sign(k);
  EXPECT_EQ(1, EmvRsaKeyCheck(&k));
  // Any byte covered by the hash changes the verdict, bytes past the
  // lengths do not.
  for (uint8_t* byte : {&k.KeyIndicator, &k.Rid[4], &k.Key[0], &k.Exponent[2], &k.Hash[19]}) {
    amgRsaKeyCheckData_t changed = k;
    *(reinterpret_cast<uint8_t*>(&changed) + (byte - reinterpret_cast<uint8_t*>(&k))) ^= 1;
    EXPECT_EQ(0, EmvRsaKeyCheck(&changed));
  }
  k.Key[200] = 0x55;
  EXPECT_EQ(1, EmvRsaKeyCheck(&k));
}

TEST(EmvRsaKey, AnAllZeroHashPassesUnchecked) {
  const amgRsaKeyCheckData_t k = sample_key();
  EXPECT_EQ(1, EmvRsaKeyCheck(&k));
  EXPECT_EQ(0, EmvRsaKeyCheck(nullptr));
}

}  // namespace
