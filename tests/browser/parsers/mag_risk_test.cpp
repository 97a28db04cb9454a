// "risk_mgmt" after a swipe: the offline floor check on the scheme's running
// total, then the five risk checks with the verdicts of "mrb" or their
// defaults, deciding online, offline or reject.
#include <gtest/gtest.h>

#include <string>

#include "tests/browser/parsers/mag_fixture.h"
#include "utils/files/rfile.h"

namespace {

// Each test shapes the in-memory scheme, IIN and verdict tables, saves them with write_tables, and
// then drives the mag parser from "init" through a swipe to "risk_mgmt". The helper risk performs
// the last two steps with a proposed verdict, a connection state and an amount, and hands back the
// reject reason, while verdict and rsk expose the decision and the raw totals file. "init" has to
// come first because it creates the totals that the offline floor check reads and updates. Totals
// carry over between calls within a test, so the order of calls matters.
class RiskTest : public MagTest {
 protected:
  void SetUp() override {
    MagTest::SetUp();
    ASSERT_EQ(0, do_single_parser("mag", "init", 0));
  }

  // Swipes track 2, proposes a verdict and runs "risk_mgmt"; the reason.
  static std::string risk(const char* proposed, int econn, const char* track2 = kTrack2, int amount = 3000) {
    EXPECT_EQ(0, swipe("", track2));
    set_text("card.parser.proposed_verdict", proposed);
    set_number("cvbr.econn", econn);
    set_number("payment.amount", amount);
    set_number("payment.amount_other", 0);
    // The step returns 0 for a rejected card too; the outcome is only in the verdict and reason
    // variables.
    EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
    // The step leaves the connection state at 0 even when it was set to 1, so it has to be set
    // again before each run.
    EXPECT_EQ(0, number("cvbr.econn"));
    return text("card.parser.reject_reason");
  }
  static std::string verdict() { return text("card.parser.verdict"); }
  static Bytes rsk() { return file("c:/parser/mag_rsk"); }
};

TEST_F(RiskTest, AllChecksPass) {
  EXPECT_EQ("", risk("online", 0));
  EXPECT_EQ("online", verdict());
}

TEST_F(RiskTest, OfflineTotalsWithinTheFloorLimit) {
  EXPECT_EQ("", risk("offline", 0));
  EXPECT_EQ("offline", verdict());
  // One little-endian record: key 1, total 0x0BB8 = 3000, floor limit 0x32 = 50. The limit counts
  // in hundreds, so 3000 stays within 5000.
  EXPECT_EQ((Bytes{0x01, 0, 0, 0, 0xB8, 0x0B, 0, 0, 0x32, 0, 0, 0}), rsk());
  // A second 3000 would pass 50 x 100: online while the gateway answers.
  EXPECT_EQ("", risk("offline", 0));
  EXPECT_EQ("online", verdict());
  // The refused offline attempt adds nothing: a total of 6000 is 0x1770 and would put 0x17 in this
  // byte.
  EXPECT_EQ(0x0B, rsk()[5]);
  // With econn at 1 there is no online fallback, so the same excess becomes a reject, and the
  // total still stays at 3000.
  EXPECT_EQ(cvbr_strerror(-32729), risk("offline", 1));
  EXPECT_EQ("reject", verdict());
  EXPECT_EQ(0x0BB8u, rsk()[4] | rsk()[5] << 8);
}

TEST_F(RiskTest, FloorCheckFailuresWithoutConnection) {
  // A limit of 0 has its own reason, distinct from an exceeded limit. "init" runs again because
  // the limit is copied into the totals file.
  schemes[0].floor_limit = 0;
  write_tables();
  ASSERT_EQ(0, do_single_parser("mag", "init", 0));
  EXPECT_EQ(cvbr_strerror(-32737), risk("offline", 1));
  schemes[0].key = 2;
  schemes[0].floor_limit = 50;
  iins[0].scheme = 2;
  write_tables();
  // The totals, not rebuilt, still hold scheme 1 only.
  EXPECT_EQ(cvbr_strerror(-32736), risk("offline", 1));
  ASSERT_EQ(0, rfile_remove("c:/parser/mag_rsk"));  // and its backup
  EXPECT_EQ(cvbr_strerror(-32753), risk("offline", 1));
}

TEST_F(RiskTest, AmountsThatWouldWrapAreRefused) {
  // Taken as unsigned, -1 is 0xFFFFFFFF, and adding it to a total could wrap round to a small sum
  // that seems to fit the limit.
  EXPECT_EQ(cvbr_strerror(-32729), risk("offline", 1, kTrack2, -1));
  EXPECT_EQ("Card scheme floor limit exceeded", std::string(cvbr_strerror(-32729)));
}

TEST_F(RiskTest, StartDateDefaultsToOnline) {
  layout().b[SDP] = 1;  // "4912" read as start date 2049-12
  layout().b[SDF] = 'N';
  write_tables();
  EXPECT_EQ("", risk("offline", 0));
  EXPECT_EQ("online", verdict());
  EXPECT_EQ(0u, rsk()[4]);  // not let through offline: nothing counted
  EXPECT_EQ("Card is not effective yet", risk("offline", 1));
  EXPECT_EQ("reject", verdict());
}

TEST_F(RiskTest, ExpiryChecks) {
  EXPECT_EQ(cvbr_strerror(-32712), risk("online", 0, "4111111111111111=05121011234567890"));
  layout().b[EDP] = 0;
  write_tables();
  EXPECT_EQ(cvbr_strerror(-32714), risk("online", 0));
  // This verdict pair overrides the default reject for a card without an expiry date, so the same
  // swipe now passes.
  verdicts = {{4, 4}};
  write_tables();
  EXPECT_EQ("", risk("online", 0));
  EXPECT_EQ("online", verdict());
}

TEST_F(RiskTest, ExpiryLastsToTheEndOfItsMonth) {
  // 2028 is a leap year, so a card marked 2802 is still good on 29 February; one marked 2702 fails
  // on 1 March 2027.
  set_clock(2028, 2, 29);
  EXPECT_EQ("", risk("online", 0, "4111111111111111=28021011234567890"));
  set_clock(2027, 3, 1);
  EXPECT_EQ(cvbr_strerror(-32712), risk("online", 0, "4111111111111111=27021011234567890"));
}

TEST_F(RiskTest, AnOnlineVerdictLowersAnOfflineProposal) {
  // The 17-digit number used below still has a valid Luhn sum, 3 + 16 + 7 + 4 = 30, so the check
  // digit is not what turns this card to online.
  verdicts = {{1, 2}};
  write_tables();
  EXPECT_EQ("", risk("offline", 0, "41111111111111113=49121011234567890"));
  EXPECT_EQ("online", verdict());
}

TEST_F(RiskTest, HotCardList) {
  Bytes hcb(20, 0);
  // An entry takes 20 bytes: the PAN padded on the left with zeros to 19 digits, then a zero byte.
  std::memcpy(hcb.data(), "0004111111111111111", 19);
  put_table("hcb", hcb);
  EXPECT_EQ("Card found in Hot Card List", risk("online", 0));
  remove_table("hcb");
  EXPECT_EQ("", risk("online", 0));
  // 21 bytes is not a whole number of 20-byte entries. The damaged list rejects the card, whereas
  // a missing one is simply skipped, and only the list's own id and version are cleared.
  put_table("hcb", Bytes(21, '0'));
  EXPECT_EQ(cvbr_strerror(-32744), risk("online", 0));
  tml_scope* scope = *VarlibGetScope(nullptr);
  EXPECT_EQ(0, read_int(scope, "cfgm.hcl_id"));
  EXPECT_EQ(0, read_int(scope, "cfgm.hcl_ver"));
  EXPECT_EQ(7, read_int(scope, "cfgm.mag_id"));
}

TEST_F(RiskTest, MissingOrDamagedTables) {
  tml_scope* scope = *VarlibGetScope(nullptr);
  ASSERT_EQ(0, swipe("", kTrack2));
  remove_table("mib");
  // The tables change with configuration, which runs "init".
  ASSERT_EQ(0, do_single_parser("mag", "init", 0));
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ(cvbr_strerror(-32745), text("card.parser.reject_reason"));
  EXPECT_EQ(0, read_int(scope, "cfgm.mag_id"));
  EXPECT_EQ(0, read_int(scope, "cfgm.mag_ver"));
  write_tables();
  // Twelve zero bytes are refused as a verdict table, and that rejects the card instead of falling
  // back to the defaults.
  put_table("mrb", Bytes(12));
  EXPECT_EQ(cvbr_strerror(-32752), risk("online", 0));
}

// The swipe reads the tables; its risk step reuses them, even when the files
// went meanwhile, until configuration arrives ("init", which needs only the
// card schemes) or another card is read.
TEST_F(RiskTest, TheTablesAreReadOncePerCard) {
  verdicts = {{1, 4}};
  write_tables();
  ASSERT_EQ(0, swipe("", kTrack2));
  // The swipe read these; the risk step adds the verdicts.
  for (const char* t : {"mib", "mtb"}) remove_table(t);
  set_text("card.parser.proposed_verdict", "online");
  set_number("payment.amount", 3000);
  // The second pass shows that the first one did not use up or drop the tables held in memory.
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
    EXPECT_EQ("", text("card.parser.reject_reason"));
    EXPECT_EQ("online", verdict());
  }
  ASSERT_EQ(0, do_single_parser("mag", "init", 0));
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ(cvbr_strerror(-32745), text("card.parser.reject_reason"));
  // A card of another service is checked against that service's tables.
  write_tables();
  ASSERT_EQ(0, swipe("", kTrack2));
  // The new service has no tables of its own, so the card fails although the tables of the first
  // service are still on file.
  service_info* other = add_service("other");
  ASSERT_NE(nullptr, other);
  service_set_current_id(other->id.c_str());
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ(cvbr_strerror(-32745), text("card.parser.reject_reason"));
}

TEST_F(RiskTest, PanChecks) {
  // Changing the last digit from 1 to 2 lifts the Luhn sum from 30 to 31, which is no multiple of
  // 10.
  EXPECT_EQ(cvbr_strerror(-32727), risk("online", 0, "4111111111111112=49121011234567890"));
  ASSERT_EQ(0, swipe("", kTrack2));
  set_number("card.input_type", 3);
  // Input type 3 takes the PAN from the variable instead of the track; 20 digits is one more than
  // the longest PAN.
  set_text("card.pan", "41111111111111111111");
  set_text("card.parser.proposed_verdict", "online");
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ(cvbr_strerror(-32755), text("card.parser.reject_reason"));
}

TEST_F(RiskTest, KeyedInCardTakesItsVariables) {
  // No swipe comes before this, so the risk step itself has to load the tables and find the
  // scheme.
  set_number("card.input_type", 3);
  set_text("card.pan", "4111111111111111");
  tml_datetime expiry{};
  expiry.year = 2049;
  expiry.month = 12;
  expiry.day = 1;
  ASSERT_GE(VarlibWrite(system_scope, "card.expiry_date", &expiry), 0);
  set_text("card.parser.proposed_verdict", "online");
  EXPECT_EQ(0, do_single_parser("mag", "risk_mgmt", 0));
  EXPECT_EQ("online", verdict());
  EXPECT_EQ("VISA", text("card.scheme"));
}

TEST_F(RiskTest, PukCheckNeedsFifteenDigits) {
  layout().b[LCR] = 2;
  // The lengths are listed as two-digit groups, 14, 16 and 19, so the 14-digit PAN passes the
  // length check and reaches the one under test.
  layout().pan = "141619";
  write_tables();
  EXPECT_EQ(cvbr_strerror(-32726), risk("online", 0, "41111111111111=49121011234567890"));
}

TEST_F(RiskTest, LuhnOfThePublicExample) {
  iins[0].min = "7000000000000000000";
  iins[0].max = "7999999999999999999";
  layout().pan = "11";
  write_tables();
  // The Luhn sum is 70 here and 71 for the number ending in 4.
  EXPECT_EQ("", risk("online", 0, "79927398713=4912101"));
  EXPECT_EQ(cvbr_strerror(-32727), risk("online", 0, "79927398714=4912101"));
}

TEST_F(RiskTest, ASixteenDigitPanIsPaddedForBothSearches) {
  // The range search pads the PAN on the right, 4111111111111111000, while the hot card search
  // pads it on the left. Mixing the two up would miss one of the tables.
  iins[0].min = iins[0].max = "4111111111111111000";
  write_tables();
  Bytes hcb(20, 0);
  std::memcpy(hcb.data(), "0004111111111111111", 19);
  put_table("hcb", hcb);
  EXPECT_EQ("Card found in Hot Card List", risk("online", 0));
}

}  // namespace
