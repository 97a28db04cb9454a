// The chip-card parser's BER-TLV buffers and tag lists: byte forms the
// kernel and the pages depend on.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "browser/parsers/icc/icc_tag_list.h"
#include "browser/parsers/icc/icc_tlv.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(IccTlv, AddEncodesLengthsAndRefusesWhatItCannot) {
  std::vector<uint8_t> value(256, 0x55);
  std::array<uint8_t, 600> buf{};
  int len = 0;
  // Pins the lengths this function refuses: 127, although 128 is accepted below, and 256, which is
  // more than one length byte can hold. A refusal leaves len as it was.
  EXPECT_EQ(-1, AddTLVData(0x71, 127, value.data(), buf.data(), &len, 600));
  EXPECT_EQ(0, len);
  EXPECT_EQ(-1, AddTLVData(0x71, 256, value.data(), buf.data(), &len, 600));
  EXPECT_EQ(0, AddTLVData(0x71, 128, value.data(), buf.data(), &len, 600));
  // One tag byte, two length bytes (81 80) and 128 value bytes make 131.
  EXPECT_EQ(131, len);
  EXPECT_EQ((Bytes{0x71, 0x81, 0x80, 0x55}), Bytes(buf.begin(), buf.begin() + 4));
  // The object needs two tag bytes, one length byte and three of value, so the buffer would grow
  // from 131 to 137. A room of 135 is refused and one of exactly 137 is enough.
  EXPECT_EQ(-1, AddTLVData(0x9F02, 3, value.data(), buf.data(), &len, 135));
  EXPECT_EQ(0, AddTLVData(0x9F02, 3, value.data(), buf.data(), &len, 137));
  EXPECT_EQ(137, len);
}

TEST(IccTlv, FindSearchesInsideConstructedObjects) {
  const Bytes fci = {0x6F, 0x0C, 0x84, 0x02, 0xA0, 0x00, 0xA5, 0x06, 0x9F, 0x12, 0x03, 'A', 'B', 'C'};
  const uint8_t* p = FindDataObject(0x9F12, fci.data(), static_cast<int>(fci.size()));
  ASSERT_NE(nullptr, p);
  // The tag lies two levels down: 6F holds 84 and A5, and A5 holds 9F12 at offset 8. The pointer
  // answered is to the tag, not to the value, hence the step over the tag before the length is
  // read.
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
  // The value grows from one byte to three, so the 5F36 object behind it must move up by two and
  // the total goes from 8 to 10.
  EXPECT_EQ(0, UpdateTLVData(0x9F39, 3, a, buf.data(), &len, 64));
  EXPECT_EQ((Bytes{0x9F, 0x39, 0x03, 1, 2, 3, 0x5F, 0x36, 0x01, 2}), Bytes(buf.begin(), buf.begin() + len));
  // A result above the room is refused, the buffer unchanged.
  const int before = len;
  // The new value is as long as the old one, yet the whole result of 10 bytes is measured against
  // the room of 9.
  EXPECT_EQ(-1, UpdateTLVData(0x9F39, 3, a, buf.data(), &len, 9));
  EXPECT_EQ(before, len);
  EXPECT_EQ(0, UpdateTLVData(0x9F1A, 1, a, buf.data(), &len, 64));  // absent: nothing
  EXPECT_EQ(before, len);
  EXPECT_EQ(0, RemoveTLVData(0x9F39, buf.data(), &len));
  EXPECT_EQ((Bytes{0x5F, 0x36, 0x01, 2}), Bytes(buf.begin(), buf.begin() + len));
  // Removing a tag that is no longer there is a success too, and the four bytes left stay.
  EXPECT_EQ(0, RemoveTLVData(0x9F39, buf.data(), &len));
  EXPECT_EQ(4, len);
}

TEST(IccTagList, PaddingLongLengthsAndBrokenObjects) {
  // The 00 and FF in front are padding to be skipped. The 9F10 object has a two-byte length, 82 01
  // 00, which is 256.
  Bytes data = {0x00, 0xFF, 0x9F, 0x11, 0x01, 0x03, 0x9F, 0x10, 0x82, 0x01, 0x00};
  data.resize(data.size() + 256, 0xAB);
  // This object is complete: its length 83 00 00 01 says one byte, and one byte follows. It is
  // still not listed, as a length written in three bytes ends the parse, so the count below is 2.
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
  // Each object is a tag with an empty value. The five beyond the thirtieth are dropped without an
  // error.
  for (int i = 0; i < 35; ++i) data.insert(data.end(), {0x9F, 0x02, 0x00});
  tag_list list{};
  EXPECT_EQ(30, tag_list_get(data.data(), static_cast<int>(data.size()), &list, TAG_LIST_TLV));
  const Bytes request = {0x00, 0x05, 0x9F, 0x02, 0x9A, 0xDF, 0x42, 0x77};  // one byte beyond the length
  // The first two bytes give the length, 5, which covers 9F02, 9A and DF42. A tag takes a second
  // byte when its low five bits are all set, as in 9F and DF but not in 9A.
  EXPECT_EQ(3, emv_tag_request_parse(request.data(), static_cast<int>(request.size()), &list));
  EXPECT_EQ(0x9F02, list.Tag[0]);
  EXPECT_EQ(0x9A, list.Tag[1]);
  EXPECT_EQ(0xDF42, list.Tag[2]);
  // Six bytes leave 9F 02 9A DF after the length, and the DF without its second byte is not
  // counted.
  EXPECT_EQ(2, emv_tag_request_parse(request.data(), 6, &list));  // cut to the buffer
}

}  // namespace
