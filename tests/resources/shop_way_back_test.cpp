// Every way out of a sale leads back to the shop: STOP at a PIN prompt and
// a card pulled out at the PIN or at the signature end in words on the
// shop's screens, the card asked back where one is in, nothing posted; the
// terminal's menu and start page lead back to the shop, and so does the
// notice of a run that did not end, once it is answered.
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

using shop::ShopTest;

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
                                       {sign, nullptr, 0, sign_in_the_box},
                                       {sign, nullptr, e2e::kRawDown},
                                       {sign, nullptr, raw_key(CVBR_KEY_ENTER)}},
                                      told_then_start(seen, false, "shop_card_removed"))));
  EXPECT_EQ(seen.words, "Card removed");
  EXPECT_EQ(text("err.code.low"), "-32810");
  nothing_posted();
}

// MENU on the shop's screens opens the terminal's menu, whose line 7 leads
// back to the shop, as does line 2 of the terminal's start page.
TEST_F(ShopTest, MenuIsARoundTripToTheShop) {
  initialise_blank_terminal();
  const int menu = raw_key(CVBR_KEY_MENU);
  std::vector<std::string> lines;
  const auto line = [&] { lines.push_back(text("cvbr.services_label")); };
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, menu},
                        {"emb://e_menu.tml", [&] {
                           line();
                           EXPECT_TRUE(display_is("menu_with_services"));
                         }, e2e::key('7')},
                        {shop::kStartMenu, nullptr, 0}});
  run(shop::kSaleUri, {{shop::kSaleUri, nullptr, menu},
                       {"emb://e_menu.tml", nullptr, e2e::key('5')},
                       {"emb://embedded.tml", line, e2e::key('2')},
                       {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(lines, (std::vector<std::string>{"7. Services", "2 Services"}));
  sell("500");
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
}

// A blank terminal has no services: neither its start page nor its menu
// shows the line, and its key leaves each page as it is.
TEST_F(ShopTest, ABlankTerminalOffersNoServices) {
  ASSERT_EQ(CvbrPowerOn(), 0);
  std::vector<std::string> lines;
  const auto line = [&] { lines.push_back(text("cvbr.services_label")); };
  run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", line, e2e::key('2')},
                          {"emb://embedded.tml#main", line, e2e::key('1')},
                          {"emb://e_menu.tml", line, e2e::key('7')},
                          {"emb://e_menu.tml#menu", nullptr, 0}});
  EXPECT_EQ(lines, (std::vector<std::string>(3, "")));
}

// After a run that did not end the terminal starts on its start page's
// notice, the first thing on the display of every model (the picture on
// the smallest, 5100's, and on 8550), which stays until it is answered: the
// scroll keys scroll and leave it; OK, MENU, STOP, C and the digits but 2
// go on to the page the terminal starts on, the shop's. Without a printer
// (6780) it offers no printing, and 2 goes on too.
TEST_F(ShopTest, TheCrashNoticeGoesOnToTheShopOnAnyKeyButTwo) {
  initialise_blank_terminal();
  for (const int model : {8550, 6780, 5100}) {
    power_cycle_terminal(model);
    const bool printer = model != 6780;
    std::vector<int> answers = {raw_key(CVBR_KEY_ENTER), raw_key(CVBR_KEY_MENU), raw_key(CVBR_KEY_STOP),
                                raw_key(CVBR_KEY_CLEAR),  e2e::key('1'),          e2e::key('5')};
    if (!printer) answers.push_back(e2e::key('2'));
    for (const int answer : answers) {
      SCOPED_TRACE(std::to_string(model) + " " + std::to_string(answer));
      power_cut_terminal();
      e2e::set_setting("cvbr.run_on_startup", "yes");
      ASSERT_EQ(text("err.check_crash"), "1");
      std::string words;
      std::int32_t still = 0;
      run("/vas/services/idle.tml#startup",
          {{CVBR_CRASH_NOTICE_URI,
            [&] {
              words = text("cvbr.start_notice_keys");
              if (answer == raw_key(CVBR_KEY_ENTER) && model != 6780) {
                EXPECT_TRUE(display_is(model == 8550 ? "start_notice" : "start_notice_5100"));
              }
            },
            raw_key(CVBR_KEY_DOWN)},
           {CVBR_CRASH_NOTICE_URI, nullptr, raw_key(CVBR_KEY_UP)},
           {CVBR_CRASH_NOTICE_URI, [&] { still = std::stoi(text("err.check_crash")); }, answer},
           {shop::kStartMenu, nullptr, 0}});
      EXPECT_EQ(words, printer ? "2 Print the system log\nOK, STOP or a digit: go on" : "OK, STOP or a digit: go on");
      EXPECT_EQ(still, 1);
      EXPECT_EQ(text("err.check_crash"), "0");
    }
  }
  // Answered, it is not shown again.
  power_cycle_terminal();
  e2e::set_setting("cvbr.run_on_startup", "yes");
  run("/vas/services/idle.tml#startup", {{shop::kStartMenu, nullptr, 0}});
}

// A card the terminal cannot take ends on the sale's refusal, in words:
// a chip card with no application the terminal knows is refused in the
// shop's words (not the kernel's), then asked back; nothing is posted.
TEST_F(WayBack, ACardWithNoApplicationOfTheTerminalsIsRefusedInWords) {
  initialise_blank_terminal();
  std::string refusal;
  run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, insert("Shop foreign card")},
                                                 {sale_at("refused"), [&] { refusal = shop_text("shop.refusal"); },
                                                  e2e::key('1')},
                                                 {chip_at("remove"), nullptr, 0, remove_card},
                                                 {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(refusal, "This card is not accepted here");
  nothing_posted();
}

}  // namespace
