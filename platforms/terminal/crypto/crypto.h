// Crypto wrappers: CRC-16, SHA-1, random numbers and the secure-area key and
// cipher operations, which this build does not have. Failures give
// CRYPTO_FAILED (-34530).
#pragma once

#include <cstdint>

#include "utils/common/pw_error_codes.h"

// Names a key in the platform's secure area; accepted and ignored.
struct crypto_key_info {
  uint32_t sarea_id;
  uint16_t us_number;
  uint32_t bank_id;
};

inline constexpr int CRYPTO_SHA_SIZE = 20;

// CRC-16 with polynomial 0x1021, most significant bit first, initial value 0,
// no final XOR.
uint16_t CryptoCrcCalculate(const void* data, uint32_t length);

// SHA-1 of the bytes into 20 bytes of `out`.
int CryptoShaCalculate(const void* data, uint32_t length, uint8_t* out);

// A 32-bit value of the platform's random service.
int CryptoRnd(uint32_t* rnd);

// Without a secure area: do nothing, 0.
int CryptoRndKeyGenerate(const crypto_key_info* key);
int CryptoRemove(const crypto_key_info* key);

// Without a secure-area cipher both fill `size` bytes of `out` with zeros,
// set *out_size to `size` and return 0; callers that encrypt store zeros.
int CryptoEncodeDES3(const crypto_key_info* key, const void* data, uint32_t size, void* out,
                     uint32_t* out_size);
int CryptoDecodeDES3(const crypto_key_info* key, const void* data, uint32_t size, void* out,
                     uint32_t* out_size);
