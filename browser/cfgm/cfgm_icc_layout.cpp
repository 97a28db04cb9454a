/*
 * Converts the chip-card table records to and from their stored bytes by plain copying, which
 * holds because cfgm_icc_layout.h asserts structs without holes. The named functions only fix type
 * and size for the two templates. Numbers stay little-endian byte arrays inside the structs and
 * become values through rec_u16 and rec_u32.
 */
#include "browser/cfgm/cfgm_icc_layout.h"

#include <cstring>

#include "utils/common/byte_order.h"

namespace {

template <typename Record, std::size_t Size>
void icc_layout_put(const Record& row, std::span<uint8_t, Size> out) {
  // A record constant that disagrees with its struct stops the build here.
  static_assert(sizeof(Record) == Size);
  std::memcpy(out.data(), &row, Size);
}

template <typename Record, std::size_t Size>
Record icc_layout_get(std::span<const uint8_t, Size> in) {
  static_assert(sizeof(Record) == Size);
  Record row;
  std::memcpy(&row, in.data(), Size);
  return row;
}

}  // namespace

void cfgm_application_serialize(const emv_card_appl& row, std::span<uint8_t, CFGM_APPLICATION_RECORD> out) {
  icc_layout_put(row, out);
}

emv_card_appl cfgm_application_deserialize(std::span<const uint8_t, CFGM_APPLICATION_RECORD> in) {
  return icc_layout_get<emv_card_appl>(in);
}

void cfgm_provider_serialize(const emv_card_provider& row, std::span<uint8_t, CFGM_PROVIDER_RECORD> out) {
  icc_layout_put(row, out);
}

emv_card_provider cfgm_provider_deserialize(std::span<const uint8_t, CFGM_PROVIDER_RECORD> in) {
  return icc_layout_get<emv_card_provider>(in);
}

void cfgm_rsa_key_serialize(const emv_rsa_key& row, std::span<uint8_t, CFGM_RSA_KEY_RECORD> out) {
  icc_layout_put(row, out);
}

emv_rsa_key cfgm_rsa_key_deserialize(std::span<const uint8_t, CFGM_RSA_KEY_RECORD> in) {
  return icc_layout_get<emv_rsa_key>(in);
}

// The bytes 34 12 (hex) give 0x1234, whatever the processor's own byte order.
uint16_t rec_u16(const uint8_t (&b)[2]) { return zuk::le::read16(b); }

uint32_t rec_u32(const uint8_t (&b)[4]) { return zuk::le::read32(b); }
