#include "utils/common/byte_order.h"

// The helpers are constexpr; checked here at compile time.
static_assert([] {
  std::uint8_t b[4]{};
  zuk::le::write32(b, 0, 0x11223344u);
  return b[0] == 0x44 && b[3] == 0x11 && zuk::be::read32(b) == 0x44332211u;
}());
