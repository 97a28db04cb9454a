// The answers to the kernel's requests: what each tag answers from the
// variables, records and parser state, and how an answer fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_term_data.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "tests/browser/parsers/icc_data/icc_data_fixture.h"

namespace {

// Tests set page variables or parser state, ask for tags through answer() and compare the exact
// bytes. Each item is a tag, a length and a value, in the order the tags were asked for.
class IccAnswerTest : public IccDataTest {
 protected:
  void TearDown() override {
    // The clock hook outlives a test, so it is taken out here before the base fixture is torn
    // down.
    zuk::sim::test_hooks::psy_set_clock(nullptr);
    IccDataTest::TearDown();
  }

  // The answer buffer for `tags`: its data, the prefix checked against it.
  Bytes answer(std::initializer_list<uint16_t> tags, int* rc = nullptr) {
    tag_list list{};
    tag_list_set(&list, tags.begin(), static_cast<int>(tags.size()));
    // Two bytes for the length prefix, the largest answer, and 8 spare bytes. The 0xEE filling
    // makes bytes that the builder did not write stand out.
    std::vector<uint8_t> buf(2 + EMV_ANSWER_MAX + 8, 0xEE);
    const int r = emv_buffer_build(buf.data(), static_cast<int>(buf.size()), &list, EMV_BUFFER_ANSWERS);
    if (rc != nullptr) *rc = r;
    // The prefix is big-endian and counts the data without itself. The tests of failed answers
    // expect it to be 0, which yields empty Bytes.
    const int len = buf[0] << 8 | buf[1];
    return Bytes(buf.begin() + 2, buf.begin() + 2 + len);
  }
  static Bytes str(const Bytes& head, const std::string& s) {
    Bytes out = head;
    out.insert(out.end(), s.begin(), s.end());
    return out;
  }
};

// "cashback" gives type 0x09. In "debit#20" the two digits after the sign become the type byte
// 0x20, which also replaces the leading 0x00 of DF3A.
TEST_F(IccAnswerTest, TransactionTypes) {
  set("payment.trans_type", "cashback");
  EXPECT_EQ((Bytes{0x9C, 0x01, 0x09, 0xDF, 0x3A, 0x05, 0x00, 0x01, 0x09, 0x02, 0x20}), answer({0x9C, 0xDF3A}));
  set("payment.trans_type", "debit#20");
  EXPECT_EQ((Bytes{0x9C, 0x01, 0x20, 0xDF, 0x3A, 0x05, 0x20, 0x01, 0x09, 0x02, 0x20}), answer({0x9C, 0xDF3A}));
  int rc = 0;
  // One digit, a non-digit and an unknown word are each refused, and the whole answer comes back
  // empty, not just the item for 9C.
  for (const char* bad : {"debit#2", "debit#2x", "refund"}) {
    set("payment.trans_type", bad);
    EXPECT_EQ(Bytes{}, answer({0x9F39, 0x9C}, &rc)) << bad;
    EXPECT_EQ(-32867, rc) << bad;
  }
}

// The same amount goes out in two forms: 12345 is 0x00003039 as four binary bytes under 81, and
// the twelve BCD digits 000000012345 under 9F02.
TEST_F(IccAnswerTest, AmountsBinaryAndBcd) {
  set("payment.amount", 12345);
  set("payment.amount_other", 7);
  EXPECT_EQ((Bytes{0x81, 0x04, 0x00, 0x00, 0x30, 0x39, 0x9F, 0x02, 0x06, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45,
                   0x9F, 0x03, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}),
            answer({0x81, 0x9F02, 0x9F03}));
}

// Short identifiers are filled with zeros on the left, and long ones lose their leading
// characters: "1234567890" keeps "34567890".
TEST_F(IccAnswerTest, TerminalIdentifierTakesEightCharacters) {
  set("terminal.itid", "123");
  EXPECT_EQ(str({0x9F, 0x1C, 0x08}, "00000123"), answer({0x9F1C}));
  set("terminal.itid", "1234567890");
  EXPECT_EQ(str({0x9F, 0x1C, 0x08}, "34567890"), answer({0x9F1C}));
}

TEST_F(IccAnswerTest, DateAndTimeOfTheTerminal) {
  zuk::sim::test_hooks::psy_set_clock([] {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024, answered as
    // BCD 24 03 05.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    // Lets mktime decide on daylight saving, so that 14:07:09 stays that local time in any time
    // zone.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
  });
  EXPECT_EQ((Bytes{0x9A, 0x03, 0x24, 0x03, 0x05, 0x9F, 0x21, 0x03, 0x14, 0x07, 0x09}), answer({0x9A, 0x9F21}));
}

TEST_F(IccAnswerTest, AuthorisationCodeAndScripts) {
  int rc = 0;
  // A code that was never set is no error: the tag is left out and the call gives 0. A code of
  // five characters fails the answer.
  EXPECT_EQ(Bytes{}, answer({0x89}, &rc));
  EXPECT_EQ(0, rc);
  set("payment.auth_code", "12345");
  answer({0x89}, &rc);
  EXPECT_EQ(-32827, rc);
  // 128 bytes is the longest script taken. Its length needs the two-byte form 81 80, so the item
  // is 1 + 2 + 128 = 131 bytes; one byte more is refused.
  set_opaque("payment.emv.issuer_script1", Bytes(128, 0x5A));
  const Bytes script = answer({0x71});
  ASSERT_EQ(131u, script.size());
  EXPECT_EQ((Bytes{0x71, 0x81, 0x80, 0x5A}), Bytes(script.begin(), script.begin() + 4));
  set_opaque("payment.emv.issuer_script1", Bytes(129, 0x5A));
  answer({0x71}, &rc);
  EXPECT_EQ(-32853, rc);
}

// The value is ten two-character codes. With type 1 the response "51" stands in the seventh place
// instead of "00"; with type 0 it stands in the eighth instead of "05".
TEST_F(IccAnswerTest, ResponseCodesTakeTheAuthorisationResponse) {
  set("payment.auth_resp_code", "51");
  set("payment.auth_resp_type", 1);
  EXPECT_EQ(str({0xDF, 0x16, 0x14}, "Y1Z1Y2Z2Y3Z351050104"), answer({0xDF16}));
  set("payment.auth_resp_type", 0);
  EXPECT_EQ(str({0xDF, 0x16, 0x14}, "Y1Z1Y2Z2Y3Z300510104"), answer({0xDF16}));
  // Building the answer also writes the variable: the test set 0 and now reads 2. The type must
  // therefore be set again before each build that depends on it.
  EXPECT_EQ(2, integer("payment.auth_resp_type"));
  EXPECT_EQ(str({0x8A, 0x02}, "51"), answer({0x8A}));
}

TEST_F(IccAnswerTest, FloorLimitFromThePageOrTheProvider) {
  obj().emvCardProvider.floor_limit[0] = 0x10;  // 0x2710 little-endian: 10000
  obj().emvCardProvider.floor_limit[1] = 0x27;
  set("payment.floor_limit", -1);
  EXPECT_EQ((Bytes{0x9F, 0x1B, 0x04, 0x00, 0x00, 0x27, 0x10}), answer({0x9F1B}));
  set("payment.floor_limit", 2500);
  EXPECT_EQ((Bytes{0x9F, 0x1B, 0x04, 0x00, 0x00, 0x09, 0xC4}), answer({0x9F1B}));
}

TEST_F(IccAnswerTest, PageDataOverridesOnlyTheDefaults) {
  obj().emvCardAppl.term_type = 0x22;
  const uint8_t seven = 7;
  ASSERT_EQ(0, TermEmvData_UpdateTag(&obj().TermEmvData, 0x9F39, 1, &seven));
  ASSERT_EQ(0, TermEmvData_UpdateTag(&obj().TermEmvData, 0x9F35, 1, &seven));
  ASSERT_EQ(0, TermEmvData_UpdateTag(&obj().TermEmvData, 0xDF50, 1, &seven));
  // Page data replaces the answer for 9F39 and supplies DF50, but 9F35 keeps the terminal type
  // 0x22 from the parser state. DF0B falls back to its default of 1, and DF51, which has no value
  // at all, is left out.
  EXPECT_EQ((Bytes{0x9F, 0x39, 0x01, 0x07, 0x9F, 0x35, 0x01, 0x22, 0xDF, 0x50, 0x01, 0x07, 0xDF, 0x0B, 0x01, 0x01}),
            answer({0x9F39, 0x9F35, 0xDF50, 0xDF0B, 0xDF51}));
}

TEST_F(IccAnswerTest, DebugBufferGoesByHandle) {
  g_icc_debug_handle = 0x01020304;
  std::memset(obj().debug_buffer, 0x77, sizeof obj().debug_buffer);
  // The answer ends with the four bytes of the handle, high byte first, and carries none of the
  // buffer's contents. Asking for the tag also zeroes the buffer, so the 0x77 filling must be
  // gone.
  EXPECT_EQ((Bytes{0xDF, 0x42, 0x07, 0xC0, 0x04, 0x00, 0x01, 0x02, 0x03, 0x04}), answer({0xDF42}));
  for (uint8_t b : obj().debug_buffer) ASSERT_EQ(0, b);
}

TEST_F(IccAnswerTest, AnswerPastItsRoomFails) {
  set_opaque("payment.emv.issuer_auth", Bytes(500, 1));
  int rc = 0;
  // One tag byte, three length bytes and 500 of data make 504, which still fits. The amount needs
  // 9 more, 513 in all, and then nothing is kept, not even the first item.
  EXPECT_EQ(504u, answer({0x91}, &rc).size());
  EXPECT_EQ(Bytes{}, answer({0x91, 0x9F02}, &rc));
  EXPECT_EQ(-32822, rc);
}

TEST_F(IccAnswerTest, UnreadableVariableFailsTheAnswer) {
  // Declares the variable again as a string, so that reading it as an integer fails. The error
  // drops the whole answer, and the trace names DF25 as the tag at fault.
  declare("payment.emv.cumulative_amount", TML_VAR_STRING, "");  // not an integer any more
  int rc = 0;
  EXPECT_EQ(Bytes{}, answer({0xDF64, 0xDF25}, &rc));
  EXPECT_EQ(-32855, rc);
  EXPECT_TRUE(traced_line("TagID = 0xDF25. Reason: '"));
}

amgElementAidCandidate_t candidate(std::initializer_list<uint8_t> aid) {
  amgElementAidCandidate_t c{};
  c.aidLength = static_cast<uint8_t>(aid.size());
  std::copy(aid.begin(), aid.end(), c.aidName);
  return c;
}

// The tags of a context buffer, in order.
std::vector<uint16_t> tags_of(const uint8_t* buf) {
  tag_list list{};
  // TAG_LIST_TLV reads the tags out of tag-length-value data, stepping over the values; the count
  // comes from the big-endian prefix.
  tag_list_get(buf + 2, buf[0] << 8 | buf[1], &list, TAG_LIST_TLV);
  return std::vector<uint16_t>(list.Tag, list.Tag + list.Nb);
}

TEST_F(IccAnswerTest, ApplicationBufferOfAMasterCardCandidate) {
  const amgElementAidCandidate_t mc = candidate({0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10});
  set("payment.trans_type", "debit");
  set("card.emv.account_type", "default");
  ASSERT_EQ(0, application_tlv_buffer_prepare(&mc));
  // The order is compared as well as the set, so moving a tag in the prepared list breaks this
  // test.
  const std::vector<uint16_t> expected = {0x9A,   0x9F09, 0x9F1A, 0xDF16, 0x9F1B, 0xDF07, 0xDF08, 0xDF09, 0x9F1E,
                                          0x9F1C, 0x9F21, 0x5F36, 0x9F41, 0x9F15, 0x9F3C, 0x9F3D, 0x9F53, 0xDF3A,
                                          0x9F01, 0xDF03, 0xDF04, 0xDF05, 0xDF0B, 0x5F57, 0x9F35, 0x9F33, 0x9F40};
  EXPECT_EQ(expected, tags_of(obj().appl_data_buffer));
  const uint8_t* buf = obj().appl_data_buffer + 2;
  const int len = obj().appl_data_buffer[0] << 8 | obj().appl_data_buffer[1];
  const uint8_t proprietary[] = {0x9F, 0x53, 0x01, 0x52};
  // std::search gives the end when nothing matches, so a result other than the end means that 9F53
  // with value 0x52 is somewhere in the buffer.
  EXPECT_NE(buf + len, std::search(buf, buf + len, std::begin(proprietary), std::end(proprietary)));
}

TEST_F(IccAnswerTest, ApplicationBufferWithAKernelConfiguration) {
  const amgElementAidCandidate_t visa = candidate({0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10});
  set("payment.trans_type", "debit");
  set("card.emv.config", 9);
  // With a configuration number set, DF3D closes the buffer, and the tags checked below, such as
  // the terminal type 9F35, are not in it.
  ASSERT_EQ(0, application_tlv_buffer_prepare(&visa));
  const std::vector<uint16_t> tags = tags_of(obj().appl_data_buffer);
  EXPECT_EQ(0xDF3D, tags.back());
  for (uint16_t absent : {0x9F53, 0x9F35, 0x9F33, 0x9F40, 0x5F57})
    EXPECT_EQ(tags.end(), std::find(tags.begin(), tags.end(), absent)) << std::hex << absent;
  // The end is computed from the prefix, since the array is larger than its contents. The last
  // four bytes are then the DF3D item with configuration 9.
  const uint8_t* end = obj().appl_data_buffer + 2 + (obj().appl_data_buffer[0] << 8 | obj().appl_data_buffer[1]);
  EXPECT_EQ((Bytes{0xDF, 0x3D, 0x01, 0x09}), Bytes(end - 4, end));
}

TEST_F(IccAnswerTest, TransactionAndCardAnswerBuffers) {
  set("payment.trans_type", "debit");
  ASSERT_EQ(0, transaction_tlv_buffer_prepare());
  EXPECT_EQ((std::vector<uint16_t>{0x5F2A, 0x9C, 0x81, 0x9F02, 0x9F03, 0x9F04}), tags_of(obj().transaction_data_buf));
  obj().smc_card_answer.Length_Data = 3;
  obj().smc_card_answer.Data[0] = 0x6F;
  obj().smc_card_answer.Data[1] = 0x01;
  obj().smc_card_answer.Data[2] = 0x00;
  ASSERT_EQ(0, card_answer_tlv_buffer_prepare());
  // The card's answer is copied as it came behind a two-byte length; no tag is put around it.
  EXPECT_EQ((Bytes{0x00, 0x03, 0x6F, 0x01, 0x00}), Bytes(obj().card_answer_buf, obj().card_answer_buf + 5));
}

}  // namespace
