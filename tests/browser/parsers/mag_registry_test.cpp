// The built-in parsers in the registry: lookups, the shared "clean", the
// power-on step and the parsers' storage.
#include <gtest/gtest.h>

#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/parsers_power.h"
#include "tests/browser/parsers/mag_fixture.h"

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
