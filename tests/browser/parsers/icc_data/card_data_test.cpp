// The kernel's answers read into the card data and written to the page's
// variables.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_emv_data.h"
#include "tests/browser/parsers/icc_data/icc_data_fixture.h"

namespace {

// Works in two steps that must keep their order: kernel_answers() has the raw answer parsed into
// the parser state, then update() writes the variables for the tags named. A tag that is parsed
// but not named in update() is not expected in any variable.
class IccCardDataTest : public IccDataTest {
 protected:
  // The kernel answers `data`; the card data takes it in.
  void kernel_answers(const Bytes& data) {
    // The parser finds the length in the first two bytes, high byte first, as in the buffers sent
    // to the kernel.
    obj().TLVCollectionAppli[0] = static_cast<uint8_t>(data.size() >> 8);
    obj().TLVCollectionAppli[1] = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), obj().TLVCollectionAppli + 2);
    ASSERT_EQ(0, analyze_answer());
  }
  int update(std::initializer_list<uint16_t> tags) {
    tag_list list{};
    tag_list_set(&list, tags.begin(), static_cast<int>(tags.size()));
    return update_tml_variables(&list);
  }
  static tml_datetime date(const char* name) {
    const auto v = VarlibRead(system_scope, name);
    // An unreadable variable gives a default date, so the test fails on its comparison and not on
    // a null pointer.
    return v && *v != nullptr ? *static_cast<const tml_datetime*>(*v) : tml_datetime{};
  }
};

TEST_F(IccCardDataTest, DatesAndPanWithPadding) {
  // The 00 and FF bytes between items are padding that the parse must skip. The PAN fills eight
  // bytes, and its last half-byte F is dropped, leaving 15 digits.
  kernel_answers({0x00, 0x5F, 0x24, 0x03, 0x49, 0x12, 0x31, 0xFF, 0xFF, 0x5F, 0x25, 0x03, 0x50, 0x01, 0x01,
                  0x5A, 0x08, 0x41, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F});
  ASSERT_EQ(0, update({0x5F24, 0x5F25, 0x5A}));
  const tml_datetime exp = date("card.expiry_date");
  // The two-digit year turns at 50: 49 is 2049 and 50 is 1950. An expiry date runs to the last
  // millisecond of its day, while an effective date starts at hour 0.
  EXPECT_EQ(2049, exp.year);
  EXPECT_EQ(12, exp.month);
  EXPECT_EQ(31, exp.day);
  EXPECT_EQ(23, exp.hours);
  EXPECT_EQ(59, exp.min);
  EXPECT_EQ(59, exp.sec);
  EXPECT_EQ(999, exp.msec);
  EXPECT_EQ(1950, date("card.effective_date").year);
  EXPECT_EQ(0, date("card.effective_date").hours);
  EXPECT_EQ("411111111111111", text("card.pan"));
}

TEST_F(IccCardDataTest, AbsentPanAndNameAreWrittenEmpty) {
  set("card.pan", "4000");
  set("card.cardholder_name", "OLD");
  // This answer has neither a PAN nor a name. Updating them must empty the variables, or the
  // values of an earlier card would remain.
  kernel_answers({0x82, 0x02, 0x19, 0x80});
  ASSERT_EQ(0, update({0x5A, 0x5F20, 0x82}));
  EXPECT_EQ("", text("card.pan"));
  EXPECT_EQ("", text("card.cardholder_name"));
  EXPECT_EQ(0x1980, integer("card.emv.aip"));
}

TEST_F(IccCardDataTest, CryptogramGoesByItsClass) {
  set_opaque("card.emv.aac", {1});
  set_opaque("card.emv.tc", {2});
  // The top two bits of 9F27 choose the variable: 0x80 is an ARQC. The other two are emptied, so
  // only one cryptogram is ever set.
  kernel_answers({0x9F, 0x26, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x9F, 0x27, 0x01, 0x80});
  ASSERT_EQ(0, update({0x9F26}));
  EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), opaque("card.emv.arqc"));
  EXPECT_EQ(Bytes{}, opaque("card.emv.aac"));
  EXPECT_EQ(Bytes{}, opaque("card.emv.tc"));
  EXPECT_EQ(0x80, integer("card.emv.cid"));
  // 0xC0 is none of the three classes, and this answer brings no 9F26 either; the update fails and
  // traces the tag.
  kernel_answers({0x9F, 0x27, 0x01, 0xC0});
  EXPECT_EQ(-32855, update({0x9F26}));
  EXPECT_TRUE(traced_line("Unable to update tag: 0x9F26"));
}

TEST_F(IccCardDataTest, CodeTableIndex) {
  struct Case {
    Bytes answer;
    const char* icti;
  };
  // Only a usable one-byte index is kept. Both 0x63 and a two-byte value fall back to "01", even
  // though the latter ends in 03.
  const Case cases[] = {
      {{0x9F, 0x11, 0x01, 0x03}, "03"},
      {{0x9F, 0x11, 0x01, 0x63}, "01"},
      {{0x9F, 0x11, 0x02, 0x00, 0x03}, "01"},
  };
  for (const Case& c : cases) {
    kernel_answers(c.answer);
    ASSERT_EQ(0, update({0x9F11}));
    EXPECT_EQ(c.icti, text("card.emv.icti"));
  }
}

TEST_F(IccCardDataTest, CodeTableFromTheCandidateListWhenAbsent) {
  set("card.emv.icti_list", "01;0A;02");
  // Counts from 0, so 1 picks the second entry, "0A". The fallback also marks the index as present
  // in the card data.
  obj().aid_index = 1;
  ASSERT_EQ(0, update({0x9F11}));
  EXPECT_EQ("0A", text("card.emv.icti"));
  EXPECT_EQ(1, obj().used_tags.IssuerCodeTableIndex.present);
}

TEST_F(IccCardDataTest, LongValuesAreBoundedAndTheParseGoesOn) {
  // The length 82 01 00 announces 256 bytes, more than the field takes. The parse must still step
  // over all of them, and over the label, to reach the counter 0x002A, which is 42.
  Bytes data = {0x9F, 0x10, 0x82, 0x01, 0x00};
  data.resize(data.size() + 256, 0x11);
  data.insert(data.end(), {0x50, 0x11});  // 17 characters: too long for the label
  data.resize(data.size() + 17, 'L');
  data.insert(data.end(), {0x9F, 0x36, 0x02, 0x00, 0x2A, 0x5F, 0x2D, 0x04, 'e', 'n', 'f', 'r'});
  kernel_answers(data);
  EXPECT_EQ(0, obj().used_tags.IssuerAppData.present);
  EXPECT_EQ(0, obj().used_tags.ApplicationLabel.present);
  ASSERT_EQ(0, update({0x9F10, 0x50, 0x9F36, 0x5F2D}));
  EXPECT_EQ(Bytes{}, opaque("card.emv.iad"));
  EXPECT_EQ(42, integer("card.emv.atc"));
  EXPECT_EQ("en;fr", text("card.emv.lang_pref"));
}

TEST_F(IccCardDataTest, BcdNumbersAndOpaques) {
  kernel_answers({0x5F, 0x28, 0x02, 0x08, 0x26, 0x9F, 0x42, 0x02, 0x09, 0x78, 0x9F, 0x44, 0x01, 0x02, 0x95, 0x05, 1,
                  2, 3, 4, 5, 0x5F, 0x34, 0x01, 0x12, 0xDF, 0x29, 0x01, 0x40});
  ASSERT_EQ(0, update({0x5F28, 0x9F42, 0x9F44, 0x95, 0x5F34, 0x9F37}));
  // The codes are BCD, so the bytes 08 26 read as 826, not as 0x0826. The sequence number 5F34
  // stays text.
  EXPECT_EQ(826, integer("card.emv.issuer_country_code"));
  EXPECT_EQ(978, integer("card.emv.app_cur_cod"));
  EXPECT_EQ(2, integer("card.emv.app_cur_exp"));
  EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), opaque("card.emv.tvr"));
  EXPECT_EQ("12", text("card.emv.app_pan_seq"));
  // The single byte of DF29 is stored in both fields.
  EXPECT_EQ(0x40, obj().used_tags.GenerateAcCtrl);
  EXPECT_EQ(0x40, obj().used_tags.TermDecision);
  EXPECT_EQ(0, integer("card.emv.unumber"));  // absent: not written
}

}  // namespace
