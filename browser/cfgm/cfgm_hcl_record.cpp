/*
 * Copies a card number's 19 characters into and out of a record and compares numbers with memcmp,
 * the unsigned byte order that merge_into needs for its walk.
 */
#include "browser/cfgm/cfgm_hcl_record.h"

#include <algorithm>
#include <cstring>

void cfgm_hcl_serialize(const hcl_pan& pan, std::span<uint8_t, HCL_RECORD_SIZE> out) {
  std::memcpy(out.data(), pan.data(), HCL_PAN_SIZE);
  out[HCL_PAN_SIZE] = 0;
}

hcl_pan cfgm_hcl_deserialize(std::span<const uint8_t, HCL_RECORD_SIZE> in) {
  hcl_pan pan;
  std::memcpy(pan.data(), in.data(), HCL_PAN_SIZE);
  return pan;
}

int cfgm_hcl_compare(const hcl_pan& a, std::span<const uint8_t, HCL_RECORD_SIZE> record) {
  return std::memcmp(a.data(), record.data(), HCL_PAN_SIZE);
}
