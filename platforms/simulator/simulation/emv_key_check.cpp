// The kernel's services beside the transaction: the check of a
// certification authority's public key and the version records.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/psy.h"

namespace {

constexpr amgEmvVersion_t kVersion{
    {'Z', 'U', 'K', ' ', 'S', 'I', 'M', 'U', 'L', 'A', 'T', 'O', 'R', ' ', ' ', ' '},
    {'E', 'M', 'V', 'S', 'I', 'M', 'U', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {'0', '4', '.', '0', '0', '1'},
    {1, 2, 3, 4, 5, 6, 7, 8},
};

// Copies the whole record as raw bytes. No size is passed, so the caller's buffer must hold sizeof
// kVersion bytes; the texts are padded with spaces and have no terminating zero.
std::int16_t copy_version(std::uint8_t* out) {
  if (out == nullptr) return ERR_INVALID_PARAMETER;
  std::memcpy(out, &kVersion, sizeof kVersion);
  return 0;
}

}  // namespace

// Answers 1 for a key that passes and 0 for one that does not, unlike the neighbouring calls,
// where 0 is success. Bad input also gives 0.
std::int16_t amgEmvRsaKeyCheck(const amgRsaKeyCheckData_t* pKeyData) {
  if (pKeyData == nullptr) return 0;
  const amgRsaKeyCheckData_t& k = *pKeyData;
  // The lengths come from the caller and bound the copies below, so they are checked against the
  // arrays before any byte is read.
  if (k.KeyLength > sizeof k.Key || k.ExponentLength > sizeof k.Exponent) return 0;
  if (std::all_of(std::begin(k.Hash), std::end(k.Hash), [](std::uint8_t b) { return b == 0; })) return 1;
  // The digest covers RID, key indicator, key and exponent joined in this order, with just the
  // used bytes of the last two; another order gives another digest.
  std::vector<std::uint8_t> data(k.Rid, k.Rid + sizeof k.Rid);
  data.push_back(k.KeyIndicator);
  data.insert(data.end(), k.Key, k.Key + k.KeyLength);
  data.insert(data.end(), k.Exponent, k.Exponent + k.ExponentLength);
  std::array<std::uint8_t, 20> digest{};
  // A failed calculation ends here, so the zero-filled digest is not compared as if it were a
  // result.
  if (psyCryShaCalculate(data.data(), static_cast<std::uint32_t>(data.size()), digest.data()) != 0) return 0;
  return std::equal(digest.begin(), digest.end(), k.Hash) ? 1 : 0;
}

std::int16_t amgEmvSelectGetVersion(std::uint8_t* /*AppliVersion*/, std::uint8_t* EMVSelectVersion) {
  return copy_version(EMVSelectVersion);
}

std::int16_t amgEmvTransacGetVersion(std::uint8_t* /*Appli_Version*/, std::uint8_t* EMV_Transac_Version) {
  return copy_version(EMV_Transac_Version);
}
