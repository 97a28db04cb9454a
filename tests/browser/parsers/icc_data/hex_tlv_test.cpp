// Hexadecimal, BCD and BER-TLV helpers: byte forms the kernel and the pages
// depend on.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_tag_list.h"
#include "browser/parsers/icc/icc_tlv.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(IccHex, LongBcdRightAlignsTenDigits) {
  std::array<uint8_t, 6> b{};
  long_bcd(b.data(), 6, 12345);
  EXPECT_EQ((std::array<uint8_t, 6>{0, 0, 0, 0x01, 0x23, 0x45}), b);
  long_bcd(b.data(), 6, 12345678901ULL);  // only ten digits are kept
  EXPECT_EQ((std::array<uint8_t, 6>{0, 0x23, 0x45, 0x67, 0x89, 0x01}), b);
  EXPECT_EQ(2345678901ULL, bcda_long(b.data(), 6));
}

TEST(IccHex, HexAscOddLengthStartsWithLowHalf) {
  const uint8_t src[] = {0x12, 0x34};
  char out[8] = {};
  hex_asc(out, src, 3);
  EXPECT_STREQ("234", out);
  hex_str(out, src, 4);
  EXPECT_STREQ("1234", out);
  unpack(out, src, 2);
  EXPECT_STREQ("1234", out);
}

TEST(IccHex, PackRefusesOddLengthsBadDigitsAndOverflow) {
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

TEST(IccHex, ParseTakesDigitsOnlyAndTextRoundTrips) {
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

TEST(IccTlv, HeadTakesTheShortestLengthForm) {
  struct Case {
    uint16_t tag;
    std::size_t value_len;
    Bytes head;
  };
  const Case cases[] = {{0x5A, 0x7F, {0x5A, 0x7F}},
                        {0x9F02, 0x80, {0x9F, 0x02, 0x81, 0x80}},
                        {0x70, 0x100, {0x70, 0x82, 0x01, 0x00}}};
  for (const Case& c : cases) {
    const tlv_head head = tlv_make_head(c.tag, c.value_len);
    EXPECT_EQ(c.head, Bytes(head.view().begin(), head.view().end())) << c.value_len;
  }
}

TEST(IccTlv, AddEncodesLengthsAndRefusesWhatItCannot) {
  std::vector<uint8_t> value(256, 0x55);
  std::array<uint8_t, 600> buf{};
  int len = 0;
  EXPECT_EQ(-1, AddTLVData(0x71, 127, value.data(), buf.data(), &len, 600));
  EXPECT_EQ(0, len);
  EXPECT_EQ(-1, AddTLVData(0x71, 256, value.data(), buf.data(), &len, 600));
  EXPECT_EQ(0, AddTLVData(0x71, 128, value.data(), buf.data(), &len, 600));
  EXPECT_EQ(131, len);
  EXPECT_EQ((Bytes{0x71, 0x81, 0x80, 0x55}), Bytes(buf.begin(), buf.begin() + 4));
  EXPECT_EQ(-1, AddTLVData(0x9F02, 3, value.data(), buf.data(), &len, 135));
  EXPECT_EQ(0, AddTLVData(0x9F02, 3, value.data(), buf.data(), &len, 137));
  EXPECT_EQ(137, len);
}

TEST(IccTlv, FindSearchesInsideConstructedObjects) {
  const Bytes fci = {0x6F, 0x0C, 0x84, 0x02, 0xA0, 0x00, 0xA5, 0x06, 0x9F, 0x12, 0x03, 'A', 'B', 'C'};
  const uint8_t* p = FindDataObject(0x9F12, fci.data(), static_cast<int>(fci.size()));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(fci.data() + 8, p);
  EXPECT_EQ(3, GetValLen(p + GetTagLen(p)));
  EXPECT_EQ(nullptr, FindDataObject(0x50, fci.data(), static_cast<int>(fci.size())));
  // A value running past the data ends the search.
  EXPECT_EQ(nullptr, FindDataObject(0x9F12, fci.data(), 12));
}

TEST(IccTlv, UpdateAndRemoveKeepTheRest) {
  std::array<uint8_t, 64> buf{};
  int len = 0;
  const uint8_t a[] = {1, 2, 3};
  ASSERT_EQ(0, AddTLVData(0x9F39, 1, a, buf.data(), &len, 64));
  ASSERT_EQ(0, AddTLVData(0x5F36, 1, a + 1, buf.data(), &len, 64));
  EXPECT_EQ(0, UpdateTLVData(0x9F39, 3, a, buf.data(), &len, 64));
  EXPECT_EQ((Bytes{0x9F, 0x39, 0x03, 1, 2, 3, 0x5F, 0x36, 0x01, 2}), Bytes(buf.begin(), buf.begin() + len));
  // A result above the room is refused, the buffer unchanged.
  const int before = len;
  EXPECT_EQ(-1, UpdateTLVData(0x9F39, 3, a, buf.data(), &len, 9));
  EXPECT_EQ(before, len);
  EXPECT_EQ(0, UpdateTLVData(0x9F1A, 1, a, buf.data(), &len, 64));  // absent: nothing
  EXPECT_EQ(before, len);
  EXPECT_EQ(0, RemoveTLVData(0x9F39, buf.data(), &len));
  EXPECT_EQ((Bytes{0x5F, 0x36, 0x01, 2}), Bytes(buf.begin(), buf.begin() + len));
  EXPECT_EQ(0, RemoveTLVData(0x9F39, buf.data(), &len));
  EXPECT_EQ(4, len);
}

TEST(IccTagList, PaddingLongLengthsAndBrokenObjects) {
  Bytes data = {0x00, 0xFF, 0x9F, 0x11, 0x01, 0x03, 0x9F, 0x10, 0x82, 0x01, 0x00};
  data.resize(data.size() + 256, 0xAB);
  data.insert(data.end(), {0x5A, 0x83, 0x00, 0x00, 0x01, 0x00});
  tag_list list{};
  EXPECT_EQ(2, tag_list_get(data.data(), static_cast<int>(data.size()), &list, TAG_LIST_TLV));
  EXPECT_EQ(0x9F11, list.Tag[0]);
  EXPECT_EQ(1, list.TagLength[0]);
  EXPECT_EQ(0x03, *list.ptTag[0]);
  EXPECT_EQ(0x9F10, list.Tag[1]);
  EXPECT_EQ(256, list.TagLength[1]);
  // A value past the data ends the parse, keeping what came before.
  EXPECT_EQ(1, tag_list_get(data.data(), 20, &list, TAG_LIST_TLV));
}

TEST(IccTagList, KeepsThirtyEntriesAndBareTags) {
  Bytes data;
  for (int i = 0; i < 35; ++i) data.insert(data.end(), {0x9F, 0x02, 0x00});
  tag_list list{};
  EXPECT_EQ(30, tag_list_get(data.data(), static_cast<int>(data.size()), &list, TAG_LIST_TLV));
  const Bytes request = {0x00, 0x05, 0x9F, 0x02, 0x9A, 0xDF, 0x42, 0x77};  // one byte beyond the length
  EXPECT_EQ(3, emv_tag_request_parse(request.data(), static_cast<int>(request.size()), &list));
  EXPECT_EQ(0x9F02, list.Tag[0]);
  EXPECT_EQ(0x9A, list.Tag[1]);
  EXPECT_EQ(0xDF42, list.Tag[2]);
  EXPECT_EQ(2, emv_tag_request_parse(request.data(), 6, &list));  // cut to the buffer
}

}  // namespace
