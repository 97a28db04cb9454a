// The EMV kernel's check of a certification-authority public key, as the
// platform's kernel makes it.
#pragma once

// The key as the kernel checks it (amgRsaKeyCheckData_t: 308 bytes,
// byte-aligned) is the platform's record.
#include "platforms/simulator/simulation/api/amg.h"

// 1 when the key's hash is all zeros or the SHA-1 of RID, index, modulus and
// exponent, in that order; 0 otherwise (a failing digest included).
int EmvRsaKeyCheck(const amgRsaKeyCheckData_t* pKeyData);
