/*
 * Writes and reads 16-bit and 32-bit values in little-endian and big-endian order through one
 * small buffer, checking the stored bytes as well as the values read back.
 */
#include "utils/common/byte_order.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ByteOrder, RoundTripsBothOrders) {
  std::array<std::uint8_t, 6> b{};
  zuk::le::write16(b, 0, 0xA1B2);
  zuk::le::write32(b, 2, 0xC1D2E3F4u);
  EXPECT_EQ((std::array<std::uint8_t, 6>{0xB2, 0xA1, 0xF4, 0xE3, 0xD2, 0xC1}), b);
  EXPECT_EQ(0xA1B2, zuk::le::read16(b));
  EXPECT_EQ(0xC1D2E3F4u, zuk::le::read32(b, 2));

  zuk::be::write16(b, 0, 0xA1B2);
  zuk::be::write32(b, 2, 0xC1D2E3F4u);
  EXPECT_EQ((std::array<std::uint8_t, 6>{0xA1, 0xB2, 0xC1, 0xD2, 0xE3, 0xF4}), b);
  EXPECT_EQ(0xA1B2, zuk::be::read16(b));
  EXPECT_EQ(0xC1D2E3F4u, zuk::be::read32(b, 2));
}

TEST(ByteOrder, HighBytesDoNotSignExtend) {
  // Bytes widened as signed numbers would smear their top bit over the higher bits of the result.
  const std::array<std::uint8_t, 4> b{0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0xFFFFu, zuk::le::read16(b));
  EXPECT_EQ(0xFFFFFFFFu, zuk::be::read32(b));
}

}  // namespace
