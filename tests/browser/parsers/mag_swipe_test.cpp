// Swipes through "read_data" and "read_aux": the tracks cut by the layout of
// the card's IIN range into the card variables, and the swipes that fail.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/audio/audio.h"
#include "tests/browser/parsers/mag_fixture.h"

namespace {

using SwipeTest = MagTest;

// Swipes are fed through the mag parser and checked by the card variables they leave behind. Most
// tests first alter the layout or the IIN range and save it with write_tables, because the swipe
// cuts the tracks by what the tables say. A failed read returns -32701 and puts the specific
// reason in err.baddata_reason, whereas a card that reads well but is not acceptable passes here
// and is rejected only by "risk_mgmt". The last tests run the construct, exec and finalize stages
// separately.
TEST_F(SwipeTest, ACardAsGiven) {
  // The sound's variable lives in the service's scope.
  ASSERT_GE(VarlibAddToScope(*VarlibGetScope(nullptr), "audio.swipe", TML_VAR_STRING, "long;low", TML_VAR_STRING, 24, 256,
                             nullptr),
            0);
  EXPECT_EQ(0, swipe("", kTrack2));
  EXPECT_EQ("mag", text("card.parser.type"));
  EXPECT_EQ("4111111111111111", text("card.pan"));
  const tml_datetime expiry = date("card.expiry_date");
  EXPECT_EQ(2049, expiry.year);
  EXPECT_EQ(12, expiry.month);
  EXPECT_EQ("101", text("card.mag.service_code"));
  EXPECT_EQ("NA", text("card.issuer_name"));
  EXPECT_EQ("VISA", text("card.scheme"));
  EXPECT_EQ("VISA TTL", text("card.mag.ttl_name"));
  // The swipe only proposes; the checks that can turn this into a reject run later, in
  // "risk_mgmt".
  EXPECT_EQ("online", text("card.parser.verdict"));
  EXPECT_EQ(1, number("card.input_type"));
  EXPECT_EQ(kTrack2, text("card.mag.iso2_track"));
  EXPECT_EQ("long;low", audio_glob.last_beep);
}

TEST_F(SwipeTest, Track2Faults) {
  struct Case {
    std::string track2;
    int reason;  // 0: accepted
  };
  // The limit is 40 characters: 16 + 1 + 23 passes and one more digit fails. The others lack the
  // "=", have a 20-digit PAN, or are empty.
  const Case cases[] = {
      {"4111111111111111=49121011234567890123456", 0},  // 40 characters
      {"4111111111111111=491210112345678901234567", -32708},
      {"4111111111111111", -32719},
      {"41111111111111111111=4912101", -32725},
      {"", -32706},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track2);
    if (c.reason == 0) {
      EXPECT_EQ(0, swipe("", c.track2.c_str()));
      continue;
    }
    EXPECT_EQ(-32701, swipe("", c.track2.c_str()));
    EXPECT_EQ(cvbr_strerror(c.reason), text("err.baddata_reason"));
  }
  EXPECT_EQ("Card track 2 is too big", std::string(cvbr_strerror(-32708)));
}

TEST_F(SwipeTest, NoTrackBufferIsNoTracks) {
  // A null track is not the same as an empty one: the empty track 1 is accepted here as in other
  // swipes, but the null fails the whole read.
  EXPECT_EQ(-32701, swipe("", kTrack2, nullptr));
  EXPECT_EQ("Unable to get ISO tracks", text("err.baddata_reason"));
}

TEST_F(SwipeTest, CardholderNameFromTrack1) {
  EXPECT_EQ(0, swipe("%B4111111111111111^DOE/JOHN^4912101?", kTrack2));
  // The slash becomes a space, and the 8 characters are filled up with 18 spaces to 26.
  EXPECT_EQ("DOE JOHN" + std::string(18, ' '), text("card.cardholder_name"));
  // A bad track 1 costs only the name.
  for (const char* t1 : {"%B4111111111111111 DOE/JOHN 4912101?", "%B4111111111111111^D\xC9/JOHN^4912101?"}) {
    EXPECT_EQ(0, swipe(t1, kTrack2));
    EXPECT_EQ("", text("card.cardholder_name"));
    EXPECT_EQ("4111111111111111", text("card.pan"));
  }
}

TEST_F(SwipeTest, StartDateFormats) {
  layout().b[SDP] = 9;
  layout().b[SDF] = 'C';
  write_tables();
  ASSERT_EQ(0, swipe("", kTrack2));
  EXPECT_EQ(2048, date("card.effective_date").year);
  EXPECT_EQ(1, date("card.effective_date").month);
  // An unknown format letter leaves the start date empty but does not fail the swipe; the fields
  // after it are still cut.
  layout().b[SDF] = 'X';
  write_tables();
  ASSERT_EQ(0, swipe("", kTrack2));
  EXPECT_TRUE(is_empty_date(date("card.effective_date")));
  EXPECT_EQ("101", text("card.mag.service_code"));
}

TEST_F(SwipeTest, OptionalFieldsMustLieWithinTheTrack) {
  // From position 14 the four characters "7890" just reach the end of the track. From 15 the field
  // would run one past it, and the whole swipe is refused rather than the value shortened.
  layout().b[CVVP] = 14;
  write_tables();
  ASSERT_EQ(0, swipe("", kTrack2));
  EXPECT_EQ("7890", text("card.mag.cvv"));
  layout().b[CVVP] = 15;
  write_tables();
  EXPECT_EQ(-32701, swipe("", kTrack2));
  EXPECT_EQ("TTL description is incorrect for card", text("err.baddata_reason"));
}

TEST_F(SwipeTest, AmericanExpressPlacesByLength) {
  // 99 stands for no fixed position: the place is then chosen from the number of characters after
  // the "=".
  layout().b[SCP] = 99;
  layout().b[DDP] = 99;
  layout().b[LCP] = 99;
  write_tables();
  // 13 characters after "=": ANSI, no service code, discretionary data at 9.
  ASSERT_EQ(0, swipe("", "4111111111111111=4912ABCDEFGHI"));
  EXPECT_EQ("", text("card.mag.service_code"));
  EXPECT_EQ("EFGHI", text("card.mag.discretionary_data"));
  EXPECT_EQ("", text("card.mag.language_code"));
  // 21: ISO, service code at 5, discretionary data at 12, language at 20.
  ASSERT_EQ(0, swipe("", "4111111111111111=4912101ABCDEFGHIJKLMN"));
  EXPECT_EQ("101", text("card.mag.service_code"));
  // The data stops after five characters although J to N follow, so the language code does not
  // leak into it.
  EXPECT_EQ("EFGHI", text("card.mag.discretionary_data"));
  EXPECT_EQ("MN", text("card.mag.language_code"));
}

TEST_F(SwipeTest, ABlockedRangeStillWritesTheCard) {
  // A blocked range still supplies its layout, so the PAN can be cut and shown before the card is
  // rejected.
  iins[0].active = 0;
  write_tables();
  EXPECT_EQ(0, swipe("", kTrack2));
  EXPECT_EQ("4111111111111111", text("card.pan"));
  EXPECT_EQ("online", text("card.parser.verdict"));
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ("reject", text("card.parser.verdict"));
  EXPECT_EQ("Card is inactive (IIN blocked)", text("card.parser.reject_reason"));
}

TEST_F(SwipeTest, AnExpiredRangeIsReloadedOnceThenRefused) {
  // The saved table still holds the old date, so reading it again cannot help and the reason is
  // given at the risk step.
  iins[0].expiry = 1000;  // long past
  write_tables();
  EXPECT_EQ(0, swipe("", kTrack2));
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ("IIN range expired", text("card.parser.reject_reason"));
}

TEST_F(SwipeTest, AuxReadKeepsTrack2) {
  list_head chain;
  ASSERT_EQ(0, exec_parser_construct("mag", "read_aux", &chain));
  // The starting value has bits set to show that exec replaces the mask with the card reader's
  // event instead of adding to it.
  uint32_t mask = 0xF0;
  ASSERT_EQ(0, exec_parser(&chain, 0, &mask));
  EXPECT_EQ(ASYNC_MAGCARD, mask);
  EXPECT_EQ(0, finalize(chain, "", kTrack2, ""));
  EXPECT_EQ(kTrack2, text("card.mag.aux.iso2"));
  EXPECT_EQ(1, number("card.input_type"));
  EXPECT_EQ(-32701, finalize(chain, "", nullptr, ""));
}

TEST_F(SwipeTest, OtherResultsAreIgnored) {
  list_head chain;
  ASSERT_EQ(0, exec_parser_construct("mag", "read_data", &chain));
  async_res res{};
  // A key press reaching the card parser returns 0, so it is not taken for a failed swipe.
  res.type = ASYNC_RES_KEY;
  EXPECT_EQ(0, exec_parser_finalize(&chain, &res));
}

}  // namespace
