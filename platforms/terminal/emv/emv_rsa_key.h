// The EMV kernel's check of a certification-authority public key.
#pragma once

#include <cstdint>

// The key as the kernel checks it: 308 bytes, byte-aligned.
struct amgRsaKeyCheckData_t {
  uint8_t KeyIndicator;
  uint8_t Rid[5];
  uint8_t KeyLength;
  uint8_t Key[248];
  uint8_t ExponentLength;
  uint8_t Exponent[32];
  uint8_t Hash[20];
};
static_assert(sizeof(amgRsaKeyCheckData_t) == 308);

// 1 when the key's hash is all zeros or the SHA-1 of RID, index, modulus and
// exponent, in that order; 0 otherwise (a failing digest included).
int EmvRsaKeyCheck(const amgRsaKeyCheckData_t* pKeyData);
