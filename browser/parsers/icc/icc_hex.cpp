/*
 * Stores a tag in two bytes, so 0x95 becomes 00 95.
 */
#include "browser/parsers/icc/icc_hex.h"

void utag_to_tag(uint16_t tag, uint8_t* out) {
  out[0] = static_cast<uint8_t>(tag >> 8);
  out[1] = static_cast<uint8_t>(tag);
}
