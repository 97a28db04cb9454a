// Runs of 1-bit pixels set or cleared in a row: the edge bytes masked, the
// bytes between whole, nothing outside the run touched.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "utils/common/bit_rows.h"

namespace {

TEST(BitRows, RunsSetAndClearExactlyTheirBits) {
  struct Case {
    std::size_t from, to;
    std::array<std::uint8_t, 4> set;  // the row after setting the run in a clear row
  };
  const Case cases[] = {
      {0, 0, {0x00, 0x00, 0x00, 0x00}},    // empty
      {5, 3, {0x00, 0x00, 0x00, 0x00}},    // reversed: empty
      {0, 32, {0xFF, 0xFF, 0xFF, 0xFF}},   // whole bytes
      {3, 6, {0x1C, 0x00, 0x00, 0x00}},    // inside one byte
      {7, 9, {0x01, 0x80, 0x00, 0x00}},    // across one border
      {4, 28, {0x0F, 0xFF, 0xFF, 0xF0}},   // both edges masked
      {8, 16, {0x00, 0xFF, 0x00, 0x00}},   // one byte, aligned
      {15, 17, {0x00, 0x01, 0x80, 0x00}},  // two edges, nothing between
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
    std::array<std::uint8_t, 4> row{};
    zuk::fill_bit_run(row.data(), c.from, c.to, true);
    EXPECT_EQ(c.set, row);
    row.fill(0xFF);
    zuk::fill_bit_run(row.data(), c.from, c.to, false);
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(static_cast<std::uint8_t>(~c.set[i]), row[i]) << i;
  }
}

}  // namespace
