#include "platforms/terminal/emv/emv_rsa_key.h"

// The kernel judges the key; the browser never hashes keys itself.
int EmvRsaKeyCheck(const amgRsaKeyCheckData_t* pKeyData) {
  return amgEmvRsaKeyCheck(pKeyData);
}
