// The one BER-TLV reader and head writer, in both length forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "utils/common/ber_tlv.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(BerTlv, HeadTakesTheShortestLengthForm) {
  struct Case {
    uint16_t tag;
    std::size_t value_len;
    Bytes head;
  };
  // The lengths sit on the borders of the forms: 0x7F is the last that fits in one byte, 0x80
  // needs 0x81 and one byte, and 0x100 needs 0x82 and two bytes, high byte first.
  const Case cases[] = {{0x5A, 0x7F, {0x5A, 0x7F}},
                        {0x9F02, 0x80, {0x9F, 0x02, 0x81, 0x80}},
                        {0x70, 0x100, {0x70, 0x82, 0x01, 0x00}}};
  for (const Case& c : cases) {
    const tlv_head head = tlv_make_head(c.tag, c.value_len);
    EXPECT_EQ(c.head, Bytes(head.view().begin(), head.view().end())) << c.value_len;
  }
}

TEST(BerTlv, ReadsTheFormsItsReaderAdmits) {
  struct Case {
    Bytes data;
    tlv_length_forms forms;
    std::optional<std::size_t> value_len;  // nullopt: refused
    std::size_t size;
  };
  Bytes long_value = {0x9F, 0x10, 0x82, 0x01, 0x00};
  // Five head bytes, two of tag and three of length, precede 0x0100 = 256 value bytes, which gives
  // the total of 261 expected below.
  long_value.resize(5 + 256, 0xAB);
  // A longer form than needed is admitted on reading: 0x81 0x01 counts as length 1, although the
  // head writer takes the shortest form.
  const Case cases[] = {
      {{0x5A, 0x02, 1, 2}, tlv_length_forms::through_81, 2, 4},
      {{0x9F, 0x02, 0x81, 0x01, 7}, tlv_length_forms::through_81, 1, 5},
      {long_value, tlv_length_forms::through_82, 256, 261},
      {long_value, tlv_length_forms::through_81, std::nullopt, 0},     // the kernel's buffers know no 0x82
      {{0x5A, 0x80}, tlv_length_forms::through_82, std::nullopt, 0},   // no length in 0x80
      {{0x5A, 0x83, 0, 0, 1}, tlv_length_forms::through_82, std::nullopt, 0},
      {{0x5A, 0x03, 1, 2}, tlv_length_forms::through_82, std::nullopt, 0},  // value past the data
      {{0x9F}, tlv_length_forms::through_82, std::nullopt, 0},              // tag cut
      {{0x5A}, tlv_length_forms::through_82, std::nullopt, 0},              // no length
      {{0x5A, 0x81}, tlv_length_forms::through_81, std::nullopt, 0},        // 0x81 without its byte
      {{}, tlv_length_forms::through_82, std::nullopt, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto obj = tlv_read(c.data, c.forms);
    // This must be an ASSERT, since the lines below dereference both optionals.
    ASSERT_EQ(c.value_len.has_value(), obj.has_value()) << i;
    if (obj) {
      EXPECT_EQ(*c.value_len, obj->value_len) << i;
      EXPECT_EQ(c.size, obj->size()) << i;
    }
  }
  const auto obj = tlv_read(Bytes{0x9F, 0x02, 0x81, 0x01, 7});
  ASSERT_TRUE(obj);
  EXPECT_EQ(0x9F02, obj->tag);
  // The value begins after two tag bytes and two length bytes.
  EXPECT_EQ(4u, obj->value_at());
  // Five low bits set in the first byte announce a further tag byte, which is absent here; 0xDF
  // announces one too, and 0x42 follows.
  EXPECT_FALSE(tlv_read_tag(Bytes{0x1F}));
  EXPECT_EQ(0xDF42, tlv_read_tag(Bytes{0xDF, 0x42})->tag);
}

}  // namespace
