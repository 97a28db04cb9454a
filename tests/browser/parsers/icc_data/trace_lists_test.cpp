// The kernel's debug trace read back, and the lists and texts pages keep in
// variables.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_string_list.h"
#include "browser/parsers/icc/icc_trace.h"
#include "tests/browser/parsers/icc_data/icc_data_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A trace of commands and responses, each given whole.
class Trace {
 public:
  Trace& cmd(const Bytes& b) { return add(0x80, b); }
  Trace& rsp(const Bytes& b) { return add(0x40, b); }
  // The records go to the front of a zeroed array, so zeros follow the last one. The copy takes
  // them all: together they must fit in 1024 bytes.
  std::array<uint8_t, 1024> buffer() const {
    std::array<uint8_t, 1024> out{};
    std::copy(bytes_.begin(), bytes_.end(), out.begin());
    return out;
  }

 private:
  // A record is the kind, the length in two bytes, high byte first, then the bytes: a response 6A
  // 81 becomes 40 00 02 6A 81. Returning the object lets commands and responses be chained.
  Trace& add(uint8_t kind, const Bytes& b) {
    bytes_.push_back(kind);
    bytes_.push_back(static_cast<uint8_t>(b.size() >> 8));
    bytes_.push_back(static_cast<uint8_t>(b.size()));
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  Bytes bytes_;
};

// SELECT by name: header, name length, name and a closing Le of 00, so a 7-byte AID gives 13
// bytes.
Bytes select(const Bytes& name) {
  Bytes c = {0x00, 0xA4, 0x04, 0x00, static_cast<uint8_t>(name.size())};
  c.insert(c.end(), name.begin(), name.end());
  c.push_back(0x00);
  return c;
}

const Bytes kTracePse = {'1', 'P', 'A', 'Y', '.', 'S', 'Y', 'S', '.', 'D', 'D', 'F', '0', '1'};
const Bytes kTraceVisa = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
const Bytes kTraceMc = {0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10};

using IccTraceTest = IccDataTest;

// Status 63C2 carries the tries left in its last digit, 2; GET DATA for 9F17 returns them as the
// value, 3. A VERIFY answered 9000 tells no count, so the result is -1, as for an empty trace.
TEST_F(IccTraceTest, PinTryCounterFromVerifyOrGetData) {
  EXPECT_EQ(2, parse_debug_buffer_for_pin_try_counter(
                   Trace().cmd({0x00, 0x20, 0x00, 0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}).rsp({0x63, 0xC2}).buffer()));
  EXPECT_EQ(3, parse_debug_buffer_for_pin_try_counter(
                   Trace().cmd({0x80, 0xCA, 0x9F, 0x17, 0x00}).rsp({0x9F, 0x17, 0x01, 0x03, 0x90, 0x00}).buffer()));
  EXPECT_EQ(-1, parse_debug_buffer_for_pin_try_counter(
                    Trace().cmd({0x00, 0x20, 0x00, 0x80, 0x00}).rsp({0x90, 0x00}).buffer()));
  EXPECT_EQ(-1, parse_debug_buffer_for_pin_try_counter(Trace().buffer()));
}

// 6A81 on the PSE is enough. When the PSE is merely absent (6A82), the one application tried must
// answer 6A81; a second application answering 9000 clears the flag.
TEST_F(IccTraceTest, BlockedCardFromPseOrTheOnlyApplication) {
  struct Case {
    Trace trace;
    int flags;
  };
  const Case cases[] = {
      {Trace().cmd(select(kTracePse)).rsp({0x6A, 0x81}), TRACE_CARD_BLOCKED},
      {Trace().cmd(select(kTracePse)).rsp({0x6A, 0x82}).cmd(select(kTraceVisa)).rsp({0x6A, 0x81}), TRACE_CARD_BLOCKED},
      {Trace().cmd(select(kTraceVisa)).rsp({0x6A, 0x81}).cmd(select(kTraceMc)).rsp({0x90, 0x00}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.flags, selection_debug_buffer_parse(c.trace.buffer()));
}

TEST_F(IccTraceTest, BlockedApplicationListedWithoutSfi) {
  Bytes fci = {0x6F, 0x09, 0x84, 0x07};
  fci.insert(fci.end(), kTraceVisa.begin(), kTraceVisa.end());
  fci.insert(fci.end(), {0x62, 0x83});
  // Five bytes more than the other answer: template A5 holding tag 88, the SFI. Both answers end
  // in 6283, yet this AID stays out of the blocked list.
  const Bytes with_sfi = {0x6F, 0x0E, 0x84, 0x07, 0xA0, 0x00, 0x00, 0x00, 0x04, 0x10,
                         0x10, 0xA5, 0x03, 0x88, 0x01, 0x01, 0x62, 0x83};
  EXPECT_EQ(TRACE_APP_BLOCKED,
            selection_debug_buffer_parse(Trace().cmd(select(kTraceVisa)).rsp(fci).cmd(select(kTraceMc)).rsp(with_sfi).buffer()));
  EXPECT_EQ("A0000000031010", text("card.emv.blocked_app_list"));
}

TEST_F(IccTraceTest, ApduListedOnce) {
  const auto trace = Trace().cmd(select(kTracePse)).rsp({0x6A, 0x81}).buffer();
  EXPECT_EQ(1, parse_debug_buffer_for_apdu_storage(trace));
  EXPECT_EQ(1, parse_debug_buffer_for_apdu_storage(trace));
  // An entry is the command's first four bytes and the status word; reading the same trace again
  // returns 1 but adds no second entry.
  EXPECT_EQ("00A404006A81", text("card.emv.apdu_list"));
}

TEST_F(IccTraceTest, RecordPastTheBufferEndsTheTrace) {
  auto buffer = Trace().cmd(select(kTracePse)).rsp({0x6A, 0x81}).buffer();
  // The SELECT has 20 bytes, length 00 14; this makes it 04 14, or 1044, so the intact response
  // behind it is not reached either.
  buffer[1] = 0x04;  // the first record claims 1024 bytes and more
  EXPECT_EQ(0, parse_debug_buffer_for_apdu_storage(buffer));
  EXPECT_EQ("", text("card.emv.apdu_list"));
}

using IccListTest = IccDataTest;

TEST_F(IccListTest, StringListsAddAndRead) {
  EXPECT_EQ(0, AddStringToStringList("test.list", "A", 0));
  EXPECT_EQ(0, AddStringToStringList("test.list", "B", 0));
  // A duplicate under this flag is no error: the answer is 0 and the list stays as it was.
  EXPECT_EQ(0, AddStringToStringList("test.list", "A", STRING_LIST_UNIQUE));
  EXPECT_EQ("A;B", text("test.list"));
  const uint8_t bytes[] = {0xA0, 0x00};
  EXPECT_EQ(0, AddHexaToStringList("test.list", bytes, 2, 0));
  EXPECT_EQ("A;B;A000", text("test.list"));
  EXPECT_EQ(-32855, AddStringToStringList("no.such.list", "A", 0));
  set("test.list", "a;b;c");
  char item[8] = {};
  EXPECT_EQ(0, GetItemFromStringList("test.list", 1, item, sizeof item));
  EXPECT_STREQ("b", item);
  // Items count from 0, so index 3 is one past the last of three.
  EXPECT_EQ(-1, GetItemFromStringList("test.list", 3, item, sizeof item));
}

TEST_F(IccListTest, EnumFromVariableText) {
  set("card.emv.account_type", "DEBIT");
  EXPECT_EQ(32, str2enum_get("card.emv.account_type", _account_type_list));
  set("card.emv.account_type", "loan");
  EXPECT_EQ(-1, str2enum_get("card.emv.account_type", _account_type_list));
  set("card.emv.account_type", std::string(32, 'd').c_str());
  // A text of 32 characters is answered like any unknown word, with -1.
  EXPECT_EQ(-1, str2enum_get("card.emv.account_type", _account_type_list));
}

}  // namespace
