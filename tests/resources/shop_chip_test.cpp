// A chip-card sale as the merchant and the cardholder make it on the
// simulated 8550: the shop's chip page runs the EMV flow on the simulated
// reader and kernel, with the PIN typed on the terminal's keypad or a
// signature drawn on its display.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/resources/shop_fixture.h"
#include "varlib/varlib.h"

namespace {

using e2e::Step;

class ChipSale : public shop::ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    // The simulator's chip cards, read from its "common" as its start-up
    // reads them.
    ASSERT_EQ(init_icc_reader(), 0);
  }
  void TearDown() override {
    icc_remove();
    ShopTest::TearDown();
  }

  static std::string chip_at(const char* screen) { return std::string(kChipUri) + "#" + screen; }
  static std::function<void()> insert(const char* card) {
    return [card] { icc_insert(card); };
  }
  static constexpr const char* kChipUri = "Shop:///vas/shop/chip.tml";
};

// The PIN card asks for its PIN offline: typed on the terminal's keypad
// (its green ENTER key ends the entry) while the display shows the prompt
// and the echo, checked by the card; the sale is then submitted, completed
// online by the card, confirmed on a key and printed with "PIN verified".
TEST_F(ChipSale, ChipAndPin) {
  initialise_blank_terminal();
  const std::size_t paper_before = paper.lines.size();
  const std::string pin = chip_at("pin");
  std::string cvm;
  run(shop::kSaleUri,
      then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, insert("Shop PIN card")},
                                  {pin, nullptr, e2e::key('1')},
                                  {pin, nullptr, e2e::key('2')},
                                  {pin, nullptr, e2e::key('3')},
                                  {pin, nullptr, e2e::key('4')},
                                  {pin, nullptr, HMI_KEY_ENTER},
                                  {sale_at("approved"), [&] { cvm = shop_text("shop.cvm"); }, e2e::key('1')},
                                  {sale_at("start"), nullptr, 0}}));
  EXPECT_EQ(cvm, "pin");
  // The secure entry's prompt, then its echo of the first digit.
  ASSERT_EQ(shown.size(), 13u);
  EXPECT_GT(inked(shown[6]), 100u);
  EXPECT_NE(shown[7], shown[6]);
  EXPECT_EQ(text("card.parser.verdict"), "offline");  // the card approved the issuer's answer
  EXPECT_EQ(posts_to("/vas/txn"), 1u) << gateway_log();
  EXPECT_NE(gateway_log().find("476173******0119"), std::string::npos);
  EXPECT_EQ(totals(), (Totals{1, 1234}));
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_chip_pin_receipt"));
}

}  // namespace
