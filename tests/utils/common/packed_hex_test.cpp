// The packed hexadecimal form and BCD numbers: byte forms the kernel, the
// pages and the configuration depend on.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/common/hex_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two digits go into each byte, right-aligned, with zeros in front. Ten digits fill five bytes, so
// the first of six stays 0. 12345678901 has eleven digits: its leading 1 is dropped and reading
// back gives 2345678901.
TEST(PackedHex, LongBcdRightAlignsTenDigits) {
  std::array<uint8_t, 6> b{};
  long_bcd(b.data(), 6, 12345);
  EXPECT_EQ((std::array<uint8_t, 6>{0, 0, 0, 0x01, 0x23, 0x45}), b);
  long_bcd(b.data(), 6, 12345678901ULL);  // only ten digits are kept
  EXPECT_EQ((std::array<uint8_t, 6>{0, 0x23, 0x45, 0x67, 0x89, 0x01}), b);
  EXPECT_EQ(2345678901ULL, bcda_long(b.data(), 6));
}

// hex_asc and hex_str count digits, while unpack counts bytes. Three digits from 12 34 skip the
// high half of the first byte and give "234".
TEST(PackedHex, HexAscOddLengthStartsWithLowHalf) {
  const uint8_t src[] = {0x12, 0x34};
  char out[8] = {};
  hex_asc(out, src, 3);
  EXPECT_STREQ("234", out);
  hex_str(out, src, 4);
  EXPECT_STREQ("1234", out);
  unpack(out, src, 2);
  EXPECT_STREQ("1234", out);
}

// Blanks between pairs are skipped, and an empty text succeeds with no bytes. "112233" is refused
// because it needs three bytes and has room for two.
TEST(PackedHex, PackRefusesOddLengthsBadDigitsAndOverflow) {
  struct Case {
    const char* text;
    int room;
    int rc;
    Bytes bytes;
  };
  const Case cases[] = {
      {"a0 00 0f", 4, 0, {0xA0, 0x00, 0x0F}}, {"123", 4, -1, {}}, {"0G", 4, -1, {}},
      {"112233", 2, -1, {}},                 {"", 4, 0, {}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 4> out{};
    // Passed in as the room in out and read back as the number of bytes written.
    int len = c.room;
    EXPECT_EQ(c.rc, pack(c.text, out.data(), &len)) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(c.bytes, Bytes(out.begin(), out.begin() + len)) << c.text;
    }
  }
  EXPECT_EQ(1, IsHexaString("A0ff"));
  EXPECT_EQ(0, IsHexaString("A0 f"));
  EXPECT_EQ(0, IsHexaString(""));
}

// Stricter than pack: hex_parse also refuses blanks and an empty text. It returns the byte count,
// and "A00F11" fails because three bytes do not fit in two.
TEST(PackedHex, ParseTakesDigitsOnlyAndTextRoundTrips) {
  struct Case {
    const char* text;
    std::optional<std::size_t> count;
  };
  const Case cases[] = {{"a00f", 2}, {"", std::nullopt}, {"A0 0F", std::nullopt}, {"A0F", std::nullopt},
                        {"A00F11", std::nullopt}};
  for (const Case& c : cases) {
    std::array<uint8_t, 2> out{};
    EXPECT_EQ(c.count, hex_parse(c.text, out)) << c.text;
  }
  const uint8_t bytes[] = {0xA0, 0x0F};
  EXPECT_EQ("A00F", hex_text(bytes));
  EXPECT_EQ("", hex_text({}));
}

TEST(PackedHex, LowerCaseTextAndDigitValues) {
  const uint8_t bytes[] = {0xA0, 0x0F};
  EXPECT_EQ("a00f", hex_text(bytes, hex_case::lower));
  EXPECT_EQ(11, hex_digit_value('b'));
  EXPECT_EQ(11, hex_digit_value('B'));
  EXPECT_EQ(-1, hex_digit_value('g'));
}

// The last two digits go into the first byte, so "123456" becomes 56 34 12. An odd count leaves
// the high half of the last byte used at 0, as "5" gives 05. Nine digits would need a fifth byte
// and are refused.
TEST(PackedHex, BcdLowFirstFillsFromTheLastDigitPair) {
  struct Case {
    const char* digits;
    std::optional<std::size_t> used;
    Bytes bytes;
  };
  const Case cases[] = {
      {"123456", 3, {0x56, 0x34, 0x12, 0}}, {"5", 1, {0x05, 0, 0, 0}},       {"12345678", 4, {0x78, 0x56, 0x34, 0x12}},
      {"123456789", std::nullopt, {}},      {"", std::nullopt, {}},           {"12a4", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // Filled with a value other than 0, so the expected trailing zeros show that the unused bytes
    // are cleared.
    std::array<uint8_t, 4> out{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(c.used, bcd_pack_low_first(c.digits, out)) << c.digits;
    if (c.used) {
      EXPECT_EQ(c.bytes, Bytes(out.begin(), out.end())) << c.digits;
    }
  }
  // Only the last two digits are kept, as for the year 2059.
  EXPECT_EQ(0x59, bcd_byte(2059));
}

}  // namespace
