/*
 * Pins the byte layout and bounds checks of write_string and write_ulong. Both emit 0x03, the text
 * and a closing zero at *pos, then move *pos past them. When the room is too small they return
 * BXML_ERR_SCREEN_TOO_BIG and leave *pos where it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(WriteString, FitsExactlyAndAdvances) {
  Bytes buf(5, 0xEE);
  uint8_t* pos = buf.data();
  ASSERT_EQ(0, write_string(&pos, buf.data() + buf.size(), "abc"));
  EXPECT_EQ((Bytes{0x03, 0x61, 0x62, 0x63, 0x00}), buf);
  EXPECT_EQ(buf.data() + 5, pos);
}

TEST(WriteString, RefusesWhatDoesNotFit) {
  Bytes buf(4, 0xEE);
  uint8_t* pos = buf.data();
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, write_string(&pos, buf.data() + buf.size(), "abc"));
  EXPECT_EQ(buf.data(), pos);
  EXPECT_EQ(Bytes(4, 0xEE), buf);

  // With no room left even an empty text is refused, since its marker and zero still take 2 bytes.
  uint8_t* past = buf.data() + 4;
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, write_string(&past, buf.data() + buf.size(), ""));
}

TEST(WriteString, EmptyAndAbsentTexts) {
  Bytes buf(4, 0xEE);
  uint8_t* pos = buf.data();
  ASSERT_EQ(0, write_string(&pos, buf.data() + buf.size(), ""));
  ASSERT_EQ(0, write_string(&pos, buf.data() + buf.size(), nullptr));
  EXPECT_EQ((Bytes{0x03, 0x00, 0x03, 0x00}), buf);
}

// The room check assumes the longest number: marker + 10 digits + zero = 12 bytes. So 7 is refused
// in 11 bytes although it fills just 3, and *pos advances by those 3.
TEST(WriteUlong, WritesDecimalDigitsAndWantsTwelveBytes) {
  Bytes buf(12, 0xEE);
  uint8_t* pos = buf.data();
  ASSERT_EQ(0, write_ulong(&pos, buf.data() + buf.size(), 4294967295u));
  EXPECT_EQ((Bytes{0x03, '4', '2', '9', '4', '9', '6', '7', '2', '9', '5', 0x00}), buf);

  Bytes small(11, 0xEE);
  uint8_t* at = small.data();
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, write_ulong(&at, small.data() + small.size(), 7));
  EXPECT_EQ(small.data(), at);

  Bytes one(12, 0xEE);
  uint8_t* w = one.data();
  ASSERT_EQ(0, write_ulong(&w, one.data() + one.size(), 7));
  EXPECT_EQ(one.data() + 3, w);
  EXPECT_EQ((Bytes{0x03, '7', 0x00}), Bytes(one.begin(), one.begin() + 3));
}

}  // namespace
