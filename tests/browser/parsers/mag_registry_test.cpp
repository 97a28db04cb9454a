// The built-in parsers in the registry: lookups, the shared "clean", the
// power-on step and the parsers' storage.
#include <gtest/gtest.h>

#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/parsers_power.h"
#include "tests/browser/parsers/mag_fixture.h"
#include "varlib/card_data.h"

namespace {

using RegistryTest = MagTest;

TEST_F(RegistryTest, UnknownCommandsOfTheBuiltInParsers) {
  list_head chain;
  EXPECT_EQ(PARSER_ERR_COMMAND, exec_parser_construct("mag", "Read_data", &chain));
  EXPECT_EQ(PARSER_ERR_COMMAND, do_single_parser("mag", "nothing", 0));
  EXPECT_EQ(PARSER_ERR_COMMAND, do_single_parser("nope", "init", 0));
  EXPECT_EQ("Wrong parser command element", std::string(cvbr_strerror(PARSER_ERR_COMMAND)));
}

TEST_F(RegistryTest, PowerOnInstallsTheConfigurationManagersEntry) {
  EXPECT_EQ(0, cfgm_do_single_parser("mag", "nothing", 0));  // the fallback before power-on
  parsers_power_on();
  EXPECT_EQ(PARSER_ERR_COMMAND, cfgm_do_single_parser("mag", "nothing", 0));
  EXPECT_EQ(0, cfgm_do_single_parser("mag", "init", 0));
  EXPECT_EQ(1, FileOpFileExist("c:/parser/mag_rsk"));
}

TEST_F(RegistryTest, CleanResetsTheCardVariables) {
  set_text("card.parser.cvr", "bypassed");
  set_number("payment.floor_limit", 5);
  set_text("card.parser.verdict", "reject");
  ASSERT_EQ(0, do_single_parser("mag", "clean", 0));
  EXPECT_EQ("failed", text("card.parser.cvr"));
  EXPECT_EQ(-1, number("payment.floor_limit"));
  EXPECT_EQ(1, number("payment.emv.result_of_online_process"));
  EXPECT_EQ("online", text("card.parser.verdict"));
  EXPECT_EQ("online", text("card.parser.proposed_verdict"));
  EXPECT_EQ("default", text("card.emv.account_type"));
  const auto tvr = VarlibRead(system_scope, "card.emv.tvr");
  ASSERT_TRUE(tvr.ok());
  ASSERT_NE(nullptr, *tvr);
  EXPECT_EQ(0, static_cast<const tml_opaque*>(*tvr)->length);
}

// The parsers' one list names the card data to the store at power-on:
// what a swipe reads of the card (its tracks, PAN and codes) is emptied
// when the sale ends, what the sale's pages read after it stays; the clean
// before a card leaves the card data to the next card's reading.
TEST_F(RegistryTest, PowerOnNamesTheCardDataToTheStore) {
  EXPECT_FALSE(varlib_card_data_var("card.pan"));  // before power-on no card was read
  parsers_power_on();
  for (const char* name : {"card.pan", "card.mag.iso1_track", "card.mag.iso2_track", "card.mag.iso3_track",
                           "card.mag.aux.iso2", "card.mag.discretionary_data", "card.mag.cvv", "card.mag.pvv",
                           "card.mag.cav", "card.mag.track2_ccd", "card.emv.iso_track2", "card.emv.apdu_list",
                           "card.parser.get_set_buffer", "card.pin"})
    EXPECT_TRUE(varlib_card_data_var(name)) << name;
  for (const char* name : {"card.input_type", "card.parser.verdict", "card.parser.type", "card.scheme",
                           "card.expiry_date", "card.mag.service_code", "card.pin.smid", "card.pin.length",
                           "payment.amount", "card.pan.x", "card"})
    EXPECT_FALSE(varlib_card_data_var(name)) << name;

  ASSERT_EQ(0, swipe("%B4111111111111111^DOE/JOHN^4912101?", kTrack2));
  ASSERT_EQ(0, do_single_parser("mag", "clean", 0));
  EXPECT_EQ("4111111111111111", text("card.pan"));
  EXPECT_EQ("", text("card.mag.iso2_track"));  // the clean's own, as ever
  ASSERT_EQ(0, swipe("%B4111111111111111^DOE/JOHN^4912101?", kTrack2));
  ASSERT_EQ(0, VarlibClearCardData());
  for (const char* name : {"card.pan", "card.mag.iso1_track", "card.mag.iso2_track", "card.mag.aux.iso2",
                           "card.mag.discretionary_data", "card.mag.cvv"})
    EXPECT_EQ("", text(name)) << name;
  EXPECT_EQ(1, number("card.input_type"));
  EXPECT_EQ("online", text("card.parser.verdict"));
  EXPECT_EQ(2049, date("card.expiry_date").year);
}

TEST_F(RegistryTest, StorageEraseRemovesTheParsersDirectory) {
  ASSERT_EQ(0, do_single_parser("mag", "init", 0));
  ASSERT_EQ(1, FileOpFileExist("c:/parser"));
  EXPECT_EQ(0, parser_full_destroy());
  EXPECT_EQ(0, FileOpFileExist("c:/parser"));
  EXPECT_EQ(0, parser_full_destroy());  // nothing left is nothing to erase
}

class CleanOrderTest : public MagTest {
 protected:
  void SetUp() override {
    undeclared = "card.emv.aid";
    MagTest::SetUp();
  }
  void TearDown() override {
    undeclared = nullptr;
    MagTest::TearDown();
  }
};

TEST_F(CleanOrderTest, AFailedWriteStopsWithTheStoresError) {
  set_number("card.pin.length", 4);
  set_number("card.emv.atc", 9);
  const int rc = exec_parser_clean(0, nullptr);
  EXPECT_LT(rc, 0);
  EXPECT_EQ(rc, VarlibWriteString(system_scope, "card.emv.aid", ""));
  EXPECT_EQ(0, number("card.pin.length"));  // written before it
  EXPECT_EQ(9, number("card.emv.atc"));     // and not after
}

}  // namespace
