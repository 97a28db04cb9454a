#include "platforms/terminal/emv/emv_rsa_key.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "platforms/terminal/crypto/crypto.h"

int EmvRsaKeyCheck(const amgRsaKeyCheckData_t* pKeyData) {
  if (pKeyData == nullptr) return 0;
  const amgRsaKeyCheckData_t& k = *pKeyData;
  if (std::all_of(std::begin(k.Hash), std::end(k.Hash), [](uint8_t b) { return b == 0; })) return 1;
  const std::size_t key_len = std::min<std::size_t>(k.KeyLength, sizeof k.Key);
  const std::size_t exp_len = std::min<std::size_t>(k.ExponentLength, sizeof k.Exponent);
  std::vector<uint8_t> data;
  data.reserve(sizeof k.Rid + 1 + key_len + exp_len);
  data.insert(data.end(), std::begin(k.Rid), std::end(k.Rid));
  data.push_back(k.KeyIndicator);
  data.insert(data.end(), k.Key, k.Key + key_len);
  data.insert(data.end(), k.Exponent, k.Exponent + exp_len);
  std::array<uint8_t, CRYPTO_SHA_SIZE> digest{};
  if (CryptoShaCalculate(data.data(), static_cast<uint32_t>(data.size()), digest.data()) != 0) return 0;
  return std::memcmp(digest.data(), k.Hash, digest.size()) == 0 ? 1 : 0;
}
