/*
 * Checks the tagged elements that messages are made of: a tag byte, a length, then the value.
 * Known values are written and compared with their bytes, and many are read back; refused input
 * has to give an error code. Writers and readers return the number of bytes used, head included,
 * so expected counts follow from the byte texts. Buffers are passed as spans, which first()
 * shortens to the written part or to a size that is too small.
 */
#include "utils/cvmsg/tlv_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utils/cvmsg/test_bytes.h"
#include "utils/cvmsg/iomsg_codes.h"

namespace {

using cvmsg_test::Bytes;
using cvmsg_test::hex;

// A failed write yields no bytes, so it cannot equal an expected element.
Bytes written(int n, const Bytes& buf) { return n < 0 ? Bytes{} : Bytes(buf.begin(), buf.begin() + n); }

// From 128 on, the first length byte is 80 plus the number of length bytes that follow: 300 is 01
// 2C, hence 82 01 2C. tl_size has to agree with what write_tl writes.
TEST(TlvElements, LengthsUpTo127TakeOneByteLongerOnesCountTheirBytes) {
  struct Case {
    std::uint32_t len;
    const char* tl;
  };
  for (const Case& c : {Case{0, "16 00"}, Case{127, "16 7F"}, Case{128, "16 81 80"}, Case{300, "16 82 01 2C"},
                        Case{0x10000, "16 83 01 00 00"}, Case{0x1000000, "16 84 01 00 00 00"}}) {
    Bytes buf(8);
    EXPECT_EQ(written(cvmsg::write_tl(buf, cvmsg::TAG_IA5STRING, c.len), buf), hex(c.tl)) << c.len;
    EXPECT_EQ(cvmsg::tl_size(c.len), hex(c.tl).size()) << c.len;
  }
}

TEST(TlvElements, StringsCarryTheirLengthForm) {
  for (const std::size_t len : {127u, 128u, 300u}) {
    const std::string text(len, 'x');
    Bytes buf(400);
    const int n = cvmsg::tlv_add_string(buf, text);
    const Bytes head = len == 127 ? hex("16 7F") : len == 128 ? hex("16 81 80") : hex("16 82 01 2C");
    ASSERT_EQ(n, static_cast<int>(head.size() + len));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + static_cast<long>(head.size())), head);
    std::string_view back;
    EXPECT_EQ(cvmsg::tlv_parse_string(std::span(buf).first(static_cast<std::size_t>(n)), &back), n);
    EXPECT_EQ(back, text);
  }
}

// A set top bit would mark a negative number, so 80 becomes 00 80 and 0xFABCDE12 takes five value
// bytes.
TEST(TlvElements, IntegersGetALeadingZeroWhenTheirTopBitIsSet) {
  struct Case {
    std::uint32_t value;
    const char* element;
  };
  for (const Case& c : {Case{0, "02 01 00"}, Case{0x7F, "02 01 7F"}, Case{0x80, "02 02 00 80"},
                        Case{0x100, "02 02 01 00"}, Case{0x7FFF, "02 02 7F FF"}, Case{0x8000, "02 03 00 80 00"},
                        Case{0x7FFFFFFF, "02 04 7F FF FF FF"}, Case{0xFABCDE12, "02 05 00 FA BC DE 12"}}) {
    Bytes buf(8);
    const int n = cvmsg::tlv_add_int(buf, c.value);
    EXPECT_EQ(written(n, buf), hex(c.element)) << c.value;
    // Starts at 1 so that the case of value 0 shows that the reader stores its result.
    std::uint32_t back = 1;
    EXPECT_EQ(cvmsg::tlv_parse_int(hex(c.element), &back), n);
    EXPECT_EQ(back, c.value);
  }
}

TEST(TlvElements, BooleansAreFFor00AndReadAnyNonZeroAsTrue) {
  Bytes buf(3);
  EXPECT_EQ(written(cvmsg::tlv_add_bool(buf, true), buf), hex("01 01 FF"));
  EXPECT_EQ(written(cvmsg::tlv_add_bool(buf, false), buf), hex("01 01 00"));
  bool v = false;
  EXPECT_EQ(cvmsg::tlv_parse_bool(hex("01 01 05"), &v), 3);
  EXPECT_TRUE(v);
  EXPECT_EQ(cvmsg::tlv_parse_bool(hex("01 02 00 00"), &v), IOMSG_ERR_BAD_MESSAGE);
  EXPECT_EQ(cvmsg::tlv_parse_bool(hex("01 00"), &v), IOMSG_ERR_BAD_MESSAGE);
}

// Each string takes 3 + 200 bytes, as 200 needs the length form 81 C8. The pair's length is thus
// 406, or 01 96, and its own head adds 4.
TEST(TlvElements, ParameterOfTwo200ByteStringsHasLength406) {
  const std::string id(200, 'i'), value(200, 'v');
  Bytes buf(500);
  const int n = cvmsg::tlv_add_param(buf, id, value);
  ASSERT_EQ(n, 4 + 406);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 7), hex("21 82 01 96 16 81 C8"));
  std::string_view id_back, value_back;
  EXPECT_EQ(cvmsg::tlv_parse_param(std::span(buf).first(static_cast<std::size_t>(n)), &id_back, &value_back), n);
  EXPECT_EQ(id_back, id);
  EXPECT_EQ(value_back, value);
}

// The first three are one byte short: 5 bytes needed with 4 given, 4 with 3, and 3 with 2.
TEST(TlvElements, WritersStopAtTheFirstByteThatDoesNotFit) {
  Bytes buf(4);
  EXPECT_EQ(cvmsg::tlv_add_string(buf, "abc"), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(cvmsg::tlv_add_int(std::span(buf).first(3), 0x80), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(cvmsg::tlv_add_bool(std::span(buf).first(2), true), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(cvmsg::write_tl(std::span(buf).first(2), cvmsg::TAG_IA5STRING, 300), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(cvmsg::tlv_add_param(buf, "a", "b"), IOMSG_ERR_NO_ROOM);
  EXPECT_EQ(cvmsg::write_tl({}, cvmsg::TAG_BOOLEAN, 1), IOMSG_ERR_NO_ROOM);
}

TEST(TlvElements, ReadersRefuseMalformedElements) {
  std::uint32_t len = 0, value = 0;
  std::string_view text, id;
  // Wrong tag; the wildcard takes any.
  EXPECT_EQ(cvmsg::parse_tl(hex("16 01 41"), cvmsg::TAG_INTEGER, &len), IOMSG_ERR_BAD_MESSAGE);
  EXPECT_EQ(cvmsg::parse_tl(hex("16 01 41"), cvmsg::TAG_ANY, &len), 2);
  // Length forms with no byte count, or more than four.
  EXPECT_EQ(cvmsg::tlv_skip_tag(hex("16 80")), IOMSG_ERR_BAD_MESSAGE);
  EXPECT_EQ(cvmsg::tlv_skip_tag(hex("16 85 00 00 00 00 01 41")), IOMSG_ERR_BAD_MESSAGE);
  // Values and length bytes running past the input.
  EXPECT_EQ(cvmsg::tlv_parse_string(hex("16 03 41 42"), &text), IOMSG_ERR_BAD_MESSAGE);
  EXPECT_EQ(cvmsg::tlv_parse_string(hex("16 82 01"), &text), IOMSG_ERR_BAD_MESSAGE);
  // Six head bytes plus FFFFFFFF wrap to 5 in 32 bits, which is below the 7 bytes given, so a
  // bounds check must not rest on that sum.
  EXPECT_EQ(cvmsg::tlv_parse_string(hex("16 84 FF FF FF FF 41"), &text), IOMSG_ERR_BAD_MESSAGE);
  EXPECT_EQ(cvmsg::tlv_parse_string(hex("16"), &text), IOMSG_ERR_BAD_MESSAGE);
  // More than four value bytes after the one leading zero.
  EXPECT_EQ(cvmsg::tlv_parse_int(hex("02 05 01 02 03 04 05"), &value), IOMSG_ERR_BAD_MESSAGE);
  // Only one leading zero is dropped, so five value bytes remain here.
  EXPECT_EQ(cvmsg::tlv_parse_int(hex("02 06 00 00 FA BC DE 12"), &value), IOMSG_ERR_BAD_MESSAGE);
  // A pair whose inner strings run past the pair.
  EXPECT_EQ(cvmsg::tlv_parse_param(hex("21 04 16 01 41 16 01 42"), &id, &text), IOMSG_ERR_BAD_MESSAGE);
  // The inner strings are well formed here; only the outer tag is wrong.
  EXPECT_EQ(cvmsg::tlv_parse_param(hex("16 06 16 01 41 16 01 42"), &id, &text), IOMSG_ERR_BAD_MESSAGE);
}

TEST(TlvElements, SignificantBytes) {
  // Zero still counts one byte, which matches its element 02 01 00.
  EXPECT_EQ(cvmsg::significant_bytes(0), 1);
  EXPECT_EQ(cvmsg::significant_bytes(0xFF), 1);
  EXPECT_EQ(cvmsg::significant_bytes(0x100), 2);
  EXPECT_EQ(cvmsg::significant_bytes(0xFFFFFF), 3);
  EXPECT_EQ(cvmsg::significant_bytes(0x1000000), 4);
}

}  // namespace
