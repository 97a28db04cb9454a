// Every way out of a sale leads back to the shop: STOP at a PIN prompt and
// a card pulled out at the PIN or at the signature end in words on the
// shop's screens, the card asked back where one is in, nothing posted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/resources/shop_fixture.h"

namespace {

// What the chip page's last words said, and whether the card was still in
// the reader then.
struct Ending {
  std::string words;
  bool card_in = false;
};

class WayBack : public shop::ChipTest {
 protected:
  // The chip page's words, a key, the card taken out when one is in and
  // asked back, then the shop's start page.
  // `picture`: the approved picture of the words, if any.
  std::vector<e2e::Step> told_then_start(Ending& seen, bool card_in, const char* picture = nullptr) {
    std::vector<e2e::Step> steps{{chip_at("ended"),
                                  [this, &seen, picture] {
                                    seen.words = shop_text("shop.end_reason");
                                    seen.card_in = zuk::sim::icc_reader().cur_card != nullptr;
                                    if (picture != nullptr) {
                                      EXPECT_TRUE(display_is(picture));
                                    }
                                  },
                                  e2e::key('1')}};
    if (card_in) steps.push_back({chip_at("remove"), nullptr, 0, remove_card});
    steps.push_back({shop::kStartMenu, nullptr, 0});
    return steps;
  }
  // The sale up to the PIN card's PIN prompt, with `wrong` wrong
  // PINs typed before it.
  std::vector<e2e::Step> to_pin_prompt(int wrong) const {
    std::vector<e2e::Step> steps = then(amount_typed("700"), {{sale_at("card"), nullptr, 0, insert("Shop PIN card")}});
    const char* prompts[] = {"pin", "pin_again"};
    for (int i = 0; i < wrong; ++i) steps = then(steps, pin_typed(chip_at(prompts[i]), "9999"));
    return steps;
  }
  void nothing_posted() const {
    EXPECT_EQ(posts_to("/vas/txn"), 0u) << gateway_log();
    EXPECT_EQ(totals(), Totals{});
  }
};

// STOP at each of the PIN prompts the PIN card shows ends the card's
// payment: "Cancelled", the card asked back, the shop's start page, nothing
// posted. (The fourth prompt, "Last try" before the first entry, has the
// same bad-data block; the simulated card does not tell its try counter
// before a PIN is tried.) The next sale pays.
TEST_F(WayBack, StopAtEachPinPromptCancelsTheSale) {
  initialise_blank_terminal();
  const char* prompts[] = {"pin", "pin_again", "pin_again_last"};
  for (int wrong = 0; wrong < 3; ++wrong) {
    SCOPED_TRACE(prompts[wrong]);
    Ending seen;
    run(shop::kSaleUri, then(then(to_pin_prompt(wrong), {{chip_at(prompts[wrong]), nullptr, raw_key(CVBR_KEY_STOP)}}),
                             told_then_start(seen, true)));
    EXPECT_EQ(seen.words, "Cancelled");
    EXPECT_TRUE(seen.card_in);
    nothing_posted();
  }
  run(shop::kSaleUri, then(to_pin_prompt(0), then(pin_typed(chip_at("pin"), "1234"), {{sale_at("approved"), nullptr, 0}})));
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
}

// The card pulled out while "Enter PIN" shows: whatever ends the entry
// (STOP, the PIN typed, no key in time), the sale ends with "Card removed",
// then the shop's start page; nothing is posted.
TEST_F(WayBack, ACardPulledOutAtThePinEndsTheSale) {
  initialise_blank_terminal();
  // The secure keypad's wait for a first key, shortened for the time-out.
  ASSERT_EQ(cvbr_var_set_int(system_scope, "card.pin.first_key_to", 1), 0);
  const std::string pin = chip_at("pin");
  struct Case {
    const char* then;
    std::vector<e2e::Step> keys;
  } cases[] = {{"STOP", {{pin, nullptr, raw_key(CVBR_KEY_STOP)}}},
               {"the PIN", pin_typed(pin, "1234")},
               {"no key", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    Ending seen;
    run(shop::kSaleUri, then(then(to_pin_prompt(0), {{pin, nullptr, 0, remove_card}}),
                             then(c.keys, told_then_start(seen, false))));
    EXPECT_EQ(seen.words, "Card removed");
    EXPECT_FALSE(seen.card_in);
    nothing_posted();
  }
}

// The card pulled out while "Sign below" shows: Done ends the sale with
// "Card removed" on the shop's screen, then the shop's start page, rather
// than the terminal's error page; nothing is posted.
TEST_F(WayBack, ACardPulledOutAtTheSignatureEndsTheSale) {
  initialise_blank_terminal();
  const std::string sign = chip_at("sign");
  Ending seen;
  run(shop::kSaleUri,
      then(amount_typed("2500"), then({{sale_at("card"), nullptr, 0, insert("Shop signature card")},
                                       {sign, nullptr, 0, remove_card},
                                       {sign, nullptr, e2e::kRawDown},
                                       {sign, nullptr, raw_key(CVBR_KEY_ENTER)}},
                                      told_then_start(seen, false, "shop_card_removed"))));
  EXPECT_EQ(seen.words, "Card removed");
  EXPECT_EQ(text("err.code.low"), "-32810");
  nothing_posted();
}

}  // namespace
