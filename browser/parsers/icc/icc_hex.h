// The chip-card parser's byte forms: the tree's hexadecimal and BCD codec
// (amounts and dates packed for the kernel, AIDs and tags shown to pages),
// and tags written as the kernel's tables hold them.
#pragma once

#include <cstdint>

#include "utils/common/hex_codec.h"

// A 16-bit tag, high byte first.
void utag_to_tag(uint16_t tag, uint8_t* out);
