/*
 * Builds typed item messages with iomsg_put, reads them back with iomsg_parse, and holds the bytes
 * against written-out hex and a check value computed here, so that writer and parser are not
 * merely compared with each other. The fixture resets the shared writer before a test, because
 * iomsg_put compares the offset it is given with the end the writer remembers. A message grows by
 * passing the result of one put as the offset of the next. Parsed items reach collect, which
 * copies them into a vector. Malformed payloads get a correct check value first, so that their
 * refusal has to come from the item rules.
 */
#include "utils/cvmsg/varlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/utils/cvmsg/test_bytes.h"

namespace {

using cvmsg_test::Bytes;
using cvmsg_test::hex;

// CRC-16/XMODEM, bit by bit: the reference for the message's check value.
std::uint16_t xmodem(const std::uint8_t* p, std::size_t n) {
  // Starting from 0 gives zero bytes a check value of 0, which is why eight zero bytes are a valid
  // empty message.
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The byte enters at the top of the register because the bits are shifted out from the left.
    crc ^= static_cast<std::uint16_t>(p[i] << 8);
    // The cast drops the bit shifted out: 0x8000 becomes 0x10000, then 0x11021 after the XOR, and
    // is cut to 0x1021.
    for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Gives a hand-made message its length and check value.
Bytes signed_message(const Bytes& payload) {
  // The header takes 8 bytes: four reserved zeros, the check value at 4 and the payload length at
  // 6, both high byte first. The length must be in place before the CRC runs, since the CRC covers
  // everything from byte 6 on. A payload of 8 bytes is thus checked over 10.
  Bytes msg = cvmsg_test::join(Bytes(8, 0), payload);
  msg[6] = static_cast<std::uint8_t>(payload.size() >> 8);
  msg[7] = static_cast<std::uint8_t>(payload.size());
  const std::uint16_t crc = xmodem(msg.data() + 6, msg.size() - 6);
  msg[4] = static_cast<std::uint8_t>(crc >> 8);
  msg[5] = static_cast<std::uint8_t>(crc);
  return msg;
}

// Holds a copy of one callback's arguments, so a test can look at them after the parse has
// returned.
struct Item {
  std::string name;
  io_variable_type type;
  Bytes value;  // int: 4 bytes host order; string: text; opaque: bytes; date: the 12-byte record
};

void collect(const char* name, io_variable_type type, const void* value, unsigned value_size, void* user) {
  auto* items = static_cast<std::vector<Item>*>(user);
  Bytes bytes;
  // An opaque value arrives as a descriptor, so value_size is the size of tml_opaque and the data
  // length comes from the descriptor itself.
  if (type == IO_VAR_OPAQUE) {
    const auto* o = static_cast<const tml_opaque*>(value);
    EXPECT_EQ(value_size, sizeof(tml_opaque));
    // An empty opaque may come with a null pointer, so its bytes are not touched.
    if (o->length > 0) bytes.assign(o->bytes, o->bytes + o->length);
  } else {
    const auto* p = static_cast<const std::uint8_t*>(value);
    bytes.assign(p, p + value_size);
    if (type == IO_VAR_STRING) {
      // value_size leaves out the terminating zero, which must still follow the text so that a
      // callback can use it as a C string.
      EXPECT_EQ(p[value_size], 0);
    }
  }
  items->push_back({name, type, bytes});
}

// Items delivered before an error stay in the vector, and a second parse into the same vector
// appends to it.
int parse(const Bytes& msg, std::vector<Item>* items) {
  return iomsg_parse(msg.data(), static_cast<unsigned>(msg.size()), collect, items);
}

class Varlist : public ::testing::Test {
 protected:
  // Without the reset, the end offset left by an earlier test would still be in the writer.
  void SetUp() override { iomsg_writer().reset(); }

  int put(unsigned offset, const char* name, io_variable_type type, const void* value) {
    return iomsg_put(buf_.data(), static_cast<unsigned>(buf_.size()), offset, name, type, value);
  }
  // Needs the result of a successful put: a negative error code would move the end iterator before
  // the start of the buffer.
  Bytes message(int end) const { return Bytes(buf_.begin(), buf_.begin() + end); }

  // The 0xEE filling makes a write by a refused put visible.
  Bytes buf_ = Bytes(512, 0xEE);
};

TEST_F(Varlist, IntegerExampleHasExactlyItsBytes) {
  const std::int32_t five = 5;
  ASSERT_EQ(put(0, "n", IO_VAR_INT, &five), 16);
  const Bytes msg = message(16);
  // The item is the type 00 00, the name 6E 00 and the value 00 00 00 05 with its high byte first.
  // These 8 bytes are the length 00 08, and with the header they make 16.
  EXPECT_EQ(msg, hex("00 00 00 00 A6 E1 00 08 00 00 6E 00 00 00 00 05"));
  EXPECT_EQ(xmodem(msg.data() + 6, 10), 0xA6E1);
  std::vector<Item> items;
  EXPECT_EQ(parse(msg, &items), 16);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "n");
  std::int32_t back = 0;
  std::memcpy(&back, items[0].value.data(), 4);
  EXPECT_EQ(back, 5);
}

TEST_F(Varlist, OffsetMustBeTheWritersEnd) {
  const std::int32_t five = 5;
  ASSERT_EQ(put(0, "n", IO_VAR_INT, &five), 16);
  const Bytes before = message(16);
  // With the end at 16, offset 8 would overwrite the item and 17 would leave a hole. Neither
  // refusal may move the end, so the put at 16 still succeeds afterwards.
  EXPECT_EQ(put(8, "m", IO_VAR_INT, &five), CVMSG_ERR_BUFFER_OVERLAP);
  EXPECT_EQ(put(17, "m", IO_VAR_INT, &five), CVMSG_ERR_BUFFER_GAP);
  EXPECT_EQ(message(16), before);
  EXPECT_EQ(put(16, "m", IO_VAR_INT, &five), 24);
  EXPECT_EQ(iomsg_writer().last_offset(), 24u);
}

TEST_F(Varlist, StringItemLayout) {
  const char* ab = "ab";
  ASSERT_EQ(put(0, "s", IO_VAR_STRING, &ab), 17);
  // After type and name comes the text length, 2, which does not count the zero that follows the
  // text.
  EXPECT_EQ(Bytes(buf_.begin() + 8, buf_.begin() + 17), hex("00 01 73 00 00 02 61 62 00"));
}

TEST_F(Varlist, AllTypesRoundTrip) {
  const std::int32_t minus = -2;
  const char* text = "hello";
  std::uint8_t raw[] = {1, 2, 0, 255};
  const tml_opaque opaque{4, raw};
  const tml_opaque empty{0, nullptr};
  const tml_datetime date{2024, 2, 29, 23, 59, 58, 999, -5};
  int end = put(0, "i", IO_VAR_INT, &minus);
  end = put(static_cast<unsigned>(end), "str", IO_VAR_STRING, &text);
  end = put(static_cast<unsigned>(end), "op", IO_VAR_OPAQUE, &opaque);
  end = put(static_cast<unsigned>(end), "e", IO_VAR_OPAQUE, &empty);
  end = put(static_cast<unsigned>(end), "d", IO_VAR_DATE, &date);
  // The header is followed by int 2+2+4, string 2+4+2+6, opaque 2+3+2+4, empty opaque 2+2+2 and
  // date 2+2+10, which adds up to 61.
  ASSERT_EQ(end, 8 + 8 + 14 + 11 + 6 + 14);
  // A date takes 10 bytes in the message but 12 in memory. Year and milliseconds use two bytes
  // each, high byte first (2024 is 07 E8, 999 is 03 E7), and the zone -5 is the signed byte FB.
  EXPECT_EQ(Bytes(buf_.begin() + end - 10, buf_.begin() + end), hex("07 E8 02 1D 17 3B 3A 03 E7 FB"));

  const Bytes msg = message(end);
  std::vector<Item> items;
  ASSERT_EQ(parse(msg, &items), end);
  EXPECT_EQ(message(end), msg) << "parsing leaves the message as it was";
  ASSERT_EQ(items.size(), 5u);
  // The parser hands integers over in host order, so these bytes for -2 hold on a little-endian
  // machine.
  EXPECT_EQ(items[0].value, Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(items[1].name, "str");
  EXPECT_EQ(items[1].value, cvmsg_test::bytes_of("hello"));
  EXPECT_EQ(items[2].value, Bytes(raw, raw + 4));
  EXPECT_TRUE(items[3].value.empty());
  tml_datetime back{};
  ASSERT_EQ(items[4].value.size(), sizeof back);
  std::memcpy(&back, items[4].value.data(), sizeof back);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.day, 29);
  EXPECT_EQ(back.msec, 999);
  EXPECT_EQ(back.zone, -5);
}

TEST_F(Varlist, DateNeedsTwoBytesMoreRoomThanItTakes) {
  const tml_datetime date{2000, 1, 1, 0, 0, 0, 0, 0};
  // Name "dt": the item takes 15 bytes; 16 are not enough, 17 are.
  EXPECT_EQ(iomsg_put(buf_.data(), 8 + 15, 0, "dt", IO_VAR_DATE, &date), CVMSG_ERR_OUT_OF_SPACE);
  EXPECT_EQ(iomsg_put(buf_.data(), 8 + 16, 0, "dt", IO_VAR_DATE, &date), CVMSG_ERR_OUT_OF_SPACE);
  // The two spare bytes are required but not used: the message ends at 23, not 25.
  EXPECT_EQ(iomsg_put(buf_.data(), 8 + 17, 0, "dt", IO_VAR_DATE, &date), 8 + 15);
}

TEST_F(Varlist, PutRefusals) {
  const std::int32_t v = 1;
  EXPECT_EQ(iomsg_put(buf_.data(), 0, 0, "n", IO_VAR_INT, &v), CVMSG_ERR_OUT_OF_SPACE);
  EXPECT_EQ(iomsg_put(buf_.data(), 513, 0, "n", IO_VAR_INT, &v), CVMSG_ERR_OUT_OF_SPACE);
  // Header and item need 16 bytes, so 14 is too small even though the header itself fits.
  EXPECT_EQ(iomsg_put(buf_.data(), 14, 0, "n", IO_VAR_INT, &v), CVMSG_ERR_OUT_OF_SPACE);
  EXPECT_EQ(put(0, "n", static_cast<io_variable_type>(4), &v), CVMSG_ERR_INVALID_PROCESSOR);
  EXPECT_EQ(put(0, "n", IO_VAR_INT, nullptr), CVMSG_ERR_INVALID_PROCESSOR);
  EXPECT_EQ(buf_, Bytes(512, 0xEE)) << "a failed put writes nothing";

  ASSERT_EQ(put(0, "n", IO_VAR_INT, &v), 16);
  // Byte 12 is the first byte of the value, after 8 bytes of header, 2 of type and 2 of name. The
  // next put must notice the change before it extends the message and signs it anew.
  buf_[12] ^= 1;
  EXPECT_EQ(put(16, "m", IO_VAR_INT, &v), CVMSG_ERR_INTEGRITY);
}

TEST_F(Varlist, AMessageBuiltInBetweenIsNotExtendedInTheWrongPlace) {
  const std::int32_t v = 1;
  Bytes other(512, 0);
  ASSERT_EQ(put(0, "n", IO_VAR_INT, &v), 16);
  // A put at offset 0 starts a new message and moves the writer's end to 8 + 2 + 5 + 4 = 19,
  // although it goes to another buffer.
  ASSERT_EQ(iomsg_put(other.data(), 512, 0, "name", IO_VAR_INT, &v), 19);
  // The writer's end (19) is not this message's end (16).
  EXPECT_EQ(put(19, "m", IO_VAR_INT, &v), CVMSG_ERR_BUFFER_GAP);
}

TEST_F(Varlist, MessageFillsUpTo512Bytes) {
  const std::int32_t v = 7;
  int end = 0;
  int items = 0;
  for (;;) {
    const int next = put(static_cast<unsigned>(end), "abcdefghijklmnopqrstuvwxyz12345", IO_VAR_INT, &v);
    if (next < 0) {
      EXPECT_EQ(next, CVMSG_ERR_OUT_OF_SPACE);
      break;
    }
    end = next;
    ++items;
  }
  // The name has 31 characters and a zero, so an item takes 2 + 32 + 4 = 38 bytes. Thirteen items
  // end at 502, and the 10 bytes left cannot hold another.
  EXPECT_EQ(items, (512 - 8) / 38);
  std::vector<Item> seen;
  EXPECT_EQ(parse(message(end), &seen), end);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(items));
}

TEST_F(Varlist, EmptyMessageParsesWithNoCallback) {
  std::vector<Item> items;
  EXPECT_EQ(parse(hex("00 00 00 00 00 00 00 00"), &items), 8);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(xmodem(hex("00 00").data(), 2), 0);
}

TEST_F(Varlist, TamperedByteIsRefused) {
  const char* text = "value";
  const int end = put(0, "name", IO_VAR_STRING, &text);
  ASSERT_GT(end, 0);
  // The flipped bit visits the reserved word, the check value, the length and the payload in turn.
  // No item may be delivered, so the message has to be checked as a whole before the first
  // callback.
  for (int i = 0; i < end; ++i) {
    Bytes msg = message(end);
    msg[static_cast<std::size_t>(i)] ^= 0x20;
    std::vector<Item> items;
    EXPECT_EQ(parse(msg, &items), CVMSG_ERR_INTEGRITY) << i;
    EXPECT_TRUE(items.empty());
  }
  std::vector<Item> items;
  EXPECT_EQ(iomsg_parse(buf_.data(), static_cast<unsigned>(end - 1), collect, &items), CVMSG_ERR_INTEGRITY);
  EXPECT_EQ(iomsg_parse(buf_.data(), 7, collect, &items), CVMSG_ERR_INTEGRITY);
}

TEST_F(Varlist, ItemsRunningPastTheEndAreRefused) {
  // Each payload is signed correctly but its last item is cut short.
  for (const char* payload : {
           "00",                           // half a type
           "00 00 6E",                     // name without its zero
           "00 00 6E 00 00 00 05",         // integer of three bytes
           "00 01 73 00 00 03 61 62 00",   // text longer than the item
           "00 01 73 00 00 02 61 62 63",   // text without its zero
           "00 02 6F 00 00 05 01 02",      // opaque longer than the item
           "00 03 64 00 07 E8 01 01 00",   // date of five bytes
       }) {
    // With a valid check value the refusal must come from the bounds check of the items.
    const Bytes msg = signed_message(hex(payload));
    std::vector<Item> items;
    EXPECT_EQ(parse(msg, &items), CVMSG_ERR_INTEGRITY) << payload;
  }
}

TEST_F(Varlist, UnknownTypeStopsAfterTheItemsBeforeIt) {
  const Bytes msg = signed_message(hex("00 00 6E 00 00 00 00 05  00 04 78 00 00 00 00 01"));
  std::vector<Item> items;
  EXPECT_EQ(parse(msg, &items), CVMSG_ERR_INVALID_PROCESSOR);
  // The valid first item has already been delivered when the unknown type 4 is met, so a callback
  // may have acted on a message that is refused in the end.
  EXPECT_EQ(items.size(), 1u);
}

TEST_F(Varlist, ReservedWordAndLengthMustAgree) {
  Bytes msg = signed_message(hex("00 00 6E 00 00 00 00 05"));
  std::vector<Item> items;
  Bytes reserved = msg;
  // The CRC starts at byte 6 and does not cover the reserved word, which therefore needs a check
  // of its own.
  reserved[0] = 1;
  EXPECT_EQ(parse(reserved, &items), CVMSG_ERR_INTEGRITY);
  Bytes longer = msg;
  // The header still says 8 payload bytes while 9 are present; trailing bytes are refused, not
  // ignored.
  longer.push_back(0);
  EXPECT_EQ(parse(longer, &items), CVMSG_ERR_INTEGRITY);
  EXPECT_EQ(parse(msg, &items), 16);
}

TEST(VarlistSign, SignAndValidate) {
  Bytes msg = hex("00 00 00 00 00 00 00 00 00 00 6E 00 00 00 00 05");
  EXPECT_EQ(buffer_sign(msg, 8), 0);
  EXPECT_EQ(msg, hex("00 00 00 00 A6 E1 00 08 00 00 6E 00 00 00 00 05"));
  EXPECT_EQ(buffer_validate(msg), 0);
  // The header already counts 8 payload bytes; one more would need 8 + 8 + 1 = 17 bytes in a
  // buffer of 16.
  EXPECT_EQ(buffer_sign(msg, 1), CVMSG_ERR_INTEGRITY) << "payload would pass the buffer";
  EXPECT_EQ(buffer_validate(std::span(msg).first(15)), CVMSG_ERR_INTEGRITY);
}

}  // namespace
