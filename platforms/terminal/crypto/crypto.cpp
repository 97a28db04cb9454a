/*
 * SHA-1 and random numbers come from the platform's psyCry calls, with every nonzero result folded
 * into CRYPTO_FAILED. Key and cipher requests never reach the platform: the key functions answer 0
 * at once, and both DES3 directions share zero_cipher.
 */
#include "platforms/terminal/crypto/crypto.h"

#include <cstring>

#include "platforms/simulator/simulation/api/psy.h"

namespace {

// A null `out` is accepted only with size 0, where the memset is skipped; `out_size` is required
// in either case.
int zero_cipher(uint32_t size, void* out, uint32_t* out_size) {
  if ((out == nullptr && size != 0) || out_size == nullptr) return CRYPTO_FAILED;
  if (size != 0) std::memset(out, 0, size);
  *out_size = size;
  return 0;
}

}  // namespace

uint16_t CryptoCrcCalculate(const void* data, uint32_t length) {
  uint16_t crc = 0;
  psyCryCrcCalculate(data, length, 0, nullptr, &crc);
  return crc;
}

int CryptoShaCalculate(const void* data, uint32_t length, uint8_t* out) {
  if (out == nullptr) return CRYPTO_FAILED;
  return psyCryShaCalculate(data, length, out) == 0 ? 0 : CRYPTO_FAILED;
}

int CryptoRnd(uint32_t* rnd) {
  if (rnd == nullptr) return CRYPTO_FAILED;
  return psyCryRndNextRandom(rnd) == 0 ? 0 : CRYPTO_FAILED;
}

int CryptoRndKeyGenerate(const crypto_key_info*) {
  return 0;
}

int CryptoRemove(const crypto_key_info*) {
  return 0;
}

int CryptoEncodeDES3(const crypto_key_info*, const void*, uint32_t size, void* out, uint32_t* out_size) {
  return zero_cipher(size, out, out_size);
}

int CryptoDecodeDES3(const crypto_key_info*, const void*, uint32_t size, void* out, uint32_t* out_size) {
  return zero_cipher(size, out, out_size);
}
