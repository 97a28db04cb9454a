// An approved sale is never lost, and no sale blocks the next: MENU from the
// gateway's approval to the start page completes the sale first (its
// receipt, the card asked back) and then opens the terminal's menu; MENU on
// a chip screen asks the card back before the menu; an approval the card
// does not complete is told and kept for the start page's notice; a sale
// whose page was left before its confirm blocks neither the next sale nor
// the end of day.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "tests/resources/shop_fixture.h"

namespace {

constexpr const char* kTerminalMenuUri = "emb://e_menu.tml";
const std::string kPendingNotice = std::string(shop::kStartUri) + "#interrupted";

class ApprovedSale : public shop::ChipTest {
 protected:
  // From the terminal's menu back to the shop, through its Services line.
  static std::vector<e2e::Step> menu_to_shop() {
    return {{kTerminalMenuUri, nullptr, e2e::key('7')}, {shop::kStartMenu, nullptr, 0}};
  }
  std::vector<e2e::Step> swiped_to_approval(const std::string& cents) const {
    return then(amount_typed(cents), {{sale_at("card"), nullptr, 0, swipe("Good card")}});
  }
  std::vector<e2e::Step> pin_card_to_approval(const std::string& cents) const {
    return then(then(amount_typed(cents), {{sale_at("card"), nullptr, 0, insert("Shop PIN card")}}),
                pin_typed(chip_at("pin"), "1234"));
  }
  // Whether the chip card is still in the reader.
  static bool card_in() { return zuk::sim::icc_reader().cur_card != nullptr; }
  // Takes the card out where it is asked back, noting whether it was in.
  static std::function<void()> card_taken(bool& was_in) {
    return [&was_in] {
      was_in = card_in();
      remove_card();
    };
  }

  // The end of day sent and its day taken, a key on each of its screens.
  void end_of_day() {
    follow(shop::kEodUri, [](const std::string& screen) { return screen == shop::kStartMenu ? 0 : e2e::key('1'); });
    EXPECT_EQ(text("cvbr.current_uri"), shop::kStartMenu);
  }
};

// MENU on each screen from "Approved" on, for a swiped and a chip sale:
// the sale is confirmed, counted and printed, the chip card asked back,
// and only then the terminal's menu opens; nothing is left pending. While
// the card is asked back ("Remove the card") the reader's wait takes no
// key: MENU there does nothing, and the shop's start page follows. The
// next sale and the end of day go through.
TEST_F(ApprovedSale, MenuAfterTheApprovalCompletesTheSaleThenOpensTheMenu) {
  initialise_blank_terminal();
  const int menu = raw_key(CVBR_KEY_MENU);
  const int enter = raw_key(CVBR_KEY_ENTER);
  bool asked_back_with_card_in = false;
  const auto take_card = card_taken(asked_back_with_card_in);
  struct Case {
    const char* what;
    std::vector<e2e::Step> sale;
    bool chip;
  };
  const std::vector<e2e::Step> to_shop = menu_to_shop();
  const std::vector<e2e::Step> at_shop = {{shop::kStartMenu, nullptr, 0}};
  const Case cases[] = {
      {"swipe, MENU on Approved",
       then(swiped_to_approval("100"),
            then({{sale_at("approved"), nullptr, menu}, {sale_at("check_signature"), nullptr, enter}}, to_shop)),
       false},
      {"swipe, MENU on the signature check",
       then(swiped_to_approval("200"),
            then({{sale_at("approved"), nullptr, enter}, {sale_at("check_signature"), nullptr, menu}}, to_shop)),
       false},
      {"chip, MENU on Approved",
       then(pin_card_to_approval("300"),
            then({{sale_at("approved"), nullptr, menu}, {chip_at("remove"), nullptr, 0, take_card}}, to_shop)),
       true},
      {"chip, MENU on Remove the card",
       then(pin_card_to_approval("400"), then({{sale_at("approved"), nullptr, enter},
                                               {chip_at("remove"), nullptr, menu},
                                               {chip_at("remove"), nullptr, 0, take_card}},
                                              at_shop)),
       true},
  };
  std::uint32_t count = 0, amount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t paper_before = paper.lines.size();
    asked_back_with_card_in = false;
    run(shop::kSaleUri, c.sale);
    ++count;
    amount += static_cast<std::uint32_t>(shop_int("shop.amount"));
    EXPECT_EQ(totals(), (Totals{count, amount}));
    EXPECT_GT(paper.lines.size(), paper_before);  // the receipt
    EXPECT_EQ(shop_int("shop.pending_id"), 0);
    EXPECT_EQ(asked_back_with_card_in, c.chip);
    EXPECT_FALSE(card_in());
  }
  sell("500");
  EXPECT_EQ(totals(), (Totals{count + 1, amount + 500}));
  end_of_day();
  EXPECT_EQ(totals(), Totals{});
}

// MENU on the chip page's screens cancels the card's payment as STOP does,
// asks the card back, then opens the terminal's menu; on "Remove the card"
// it does nothing. Nothing is posted.
TEST_F(ApprovedSale, MenuOnAChipScreenAsksTheCardBackFirst) {
  initialise_blank_terminal();
  const int menu = raw_key(CVBR_KEY_MENU);
  const int stop = raw_key(CVBR_KEY_STOP);
  bool asked_back_with_card_in = false;
  const auto take_card = card_taken(asked_back_with_card_in);
  const std::vector<e2e::Step> to_sign =
      then(amount_typed("2500"), {{sale_at("card"), nullptr, 0, insert("Shop signature card")}});
  const std::vector<e2e::Step> card_back = {{chip_at("remove"), nullptr, 0, take_card}};
  struct Case {
    const char* what;
    std::vector<e2e::Step> steps;
  };
  const Case cases[] = {
      {"the signature box",
       then(to_sign, then({{chip_at("sign"), nullptr, menu}, {chip_at("ended"), nullptr, e2e::key('1')}},
                          then(card_back, menu_to_shop())))},
      {"Cancelled", then(to_sign, then({{chip_at("sign"), nullptr, stop}, {chip_at("ended"), nullptr, menu}},
                                       then(card_back, menu_to_shop())))},
      {"Remove the card", then(to_sign, then({{chip_at("sign"), nullptr, stop},
                                              {chip_at("ended"), nullptr, e2e::key('1')},
                                              {chip_at("remove"), nullptr, menu}},
                                             then(card_back, {{shop::kStartMenu, nullptr, 0}})))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked_back_with_card_in = false;
    run(shop::kSaleUri, c.steps);
    EXPECT_TRUE(asked_back_with_card_in);
    EXPECT_FALSE(card_in());
  }
  EXPECT_EQ(posts_to("/vas/txn"), 0u);
  EXPECT_EQ(totals(), Totals{});
}

// The chip card pulled out while the gateway takes its time to answer: the
// gateway approves, the card cannot complete; the sale's last screen says
// so, and the start page's notice keeps it until the merchant answers it.
// Nothing is totalled; the next sale goes through.
TEST_F(ApprovedSale, ACardPulledWhileTheGatewayAnswersIsToldAndKept) {
  initialise_blank_terminal();
  gateway_.reset();
  restart_gateway({"--delay-post", "/vas/txn", "400"});
  using clock = std::chrono::steady_clock;
  std::optional<clock::time_point> posting;
  bool pulled = false;
  paper.during_select = [&] {
    if (pulled || text("cvbr.current_uri") != sale_at("post")) return;
    if (!posting) posting = clock::now();
    if (clock::now() - *posting < std::chrono::milliseconds(200)) return;
    pulled = true;
    remove_card();
  };
  std::string told;
  std::int32_t pending = 0, noticed = 0;
  run(shop::kSaleUri, then(pin_card_to_approval("1500"),
                           {{sale_at("not_completed"),
                             [&] {
                               told = shop_text("shop.refusal");
                               pending = shop_int("shop.pending_id");
                             },
                             e2e::key('1')},
                            {kPendingNotice, [&] { noticed = shop_int("shop.pending_id"); }, e2e::key('1')},
                            {shop::kStartMenu, nullptr, 0}}));
  paper.during_select = nullptr;
  EXPECT_TRUE(pulled);
  EXPECT_EQ(told, "Card removed");
  EXPECT_GT(pending, 0);
  EXPECT_EQ(noticed, pending);
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
  EXPECT_EQ(totals(), Totals{});
  sell("500");
  EXPECT_EQ(totals(), (Totals{1, 500}));
}

// The notice of a sale not completed shows whole, its heading, the sale,
// the merchant's task and the key, on the smallest display (5100's), for
// the longest sale it names: a long id and the largest amount.
TEST_F(ApprovedSale, TheNoticeOfASaleNotCompletedShowsWholeOnTheSmallestDisplay) {
  initialise_blank_terminal();
  power_cycle_as(5100);
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});
  tml_scope* scope = shop_scope();
  ASSERT_NE(scope, nullptr);
  ASSERT_EQ(cvbr_var_set_int(scope, "shop.pending_id", 1234567), 0);
  ASSERT_EQ(cvbr_var_set_int(scope, "shop.pending_amount", 99999999), 0);
  ASSERT_EQ(cvbr_var_set_int(scope, "shop.pending_count", shop_int("transaction.recon.txncount")), 0);
  run(shop::kStartUri, {{kPendingNotice, [&] { EXPECT_TRUE(display_is("shop_pending_notice_5100")); }, e2e::key('1')},
                        {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(shop_int("shop.pending_id"), 0);
}

// A receipt that cannot print (no paper) is told on the shop's screen,
// the sale counted: a key prints it again once the paper is back, STOP
// goes on without it; either way a chip card is asked back and the shop's
// start page follows, nothing left pending. A receipt the cardholder was
// to sign is not skipped so: STOP tells the merchant to have a note of the
// sale signed by hand and checked against the card.
TEST_F(ApprovedSale, AReceiptOutOfPaperIsToldAndTheSaleEndsAsUsual) {
  initialise_blank_terminal();
  const int enter = raw_key(CVBR_KEY_ENTER);
  const int stop = raw_key(CVBR_KEY_STOP);
  static zuk::terminal::PrinterPlatform out_of_paper{};
  const auto* platform = zuk::terminal::printer_platform_set(nullptr);
  zuk::terminal::printer_platform_set(platform);
  out_of_paper = *platform;
  out_of_paper.image_print_wait = [](std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint32_t, std::int32_t,
                                     std::uint32_t) -> std::int16_t { return -4880; };
  const auto paper_back = [platform] { zuk::terminal::printer_platform_set(platform); };
  bool asked_back_with_card_in = false;
  const auto take_card = card_taken(asked_back_with_card_in);
  struct Case {
    const char* what;
    std::vector<e2e::Step> sale;
    bool printed;
    bool chip;
  };
  const Case cases[] = {
      {"swipe, a key once the paper is back",
       then(swiped_to_approval("100"), {{sale_at("approved"), nullptr, enter},
                                        {sale_at("receipt_failed"), paper_back, enter},
                                        {sale_at("check_signature"), nullptr, enter},
                                        {shop::kStartMenu, nullptr, 0}}),
       true, false},
      {"swipe, STOP: signed by hand", then(swiped_to_approval("200"), {{sale_at("approved"), nullptr, enter},
                                                                     {sale_at("receipt_failed"), nullptr, stop},
                                                                     {sale_at("sign_by_hand"), nullptr, enter},
                                                                     {shop::kStartMenu, nullptr, 0}}),
       false, false},
      {"chip, STOP", then(pin_card_to_approval("300"), {{sale_at("approved"), nullptr, enter},
                                                        {sale_at("receipt_failed"), nullptr, stop},
                                                        {chip_at("remove"), nullptr, 0, take_card},
                                                        {shop::kStartMenu, nullptr, 0}}),
       false, true},
  };
  std::uint32_t count = 0, amount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zuk::terminal::printer_platform_set(&out_of_paper);
    const std::size_t paper_before = paper.lines.size();
    asked_back_with_card_in = false;
    run(shop::kSaleUri, c.sale);
    zuk::terminal::printer_platform_set(platform);
    ++count;
    amount += static_cast<std::uint32_t>(shop_int("shop.amount"));
    EXPECT_EQ(totals(), (Totals{count, amount}));
    EXPECT_EQ(paper.lines.size() > paper_before, c.printed);
    EXPECT_EQ(shop_int("shop.pending_id"), 0);
    EXPECT_EQ(asked_back_with_card_in, c.chip);
    EXPECT_FALSE(card_in());
  }
}

// A sale whose page was left between its submit and its confirm is
// dropped when the next sale starts, within the same run (the engine's
// step order is not begun anew): the start page tells of it, the next sale
// is posted and counted, and the end of day is reconciled.
TEST_F(ApprovedSale, ASaleLeftUnconfirmedBlocksNeitherTheNextSaleNorTheEndOfDay) {
  initialise_blank_terminal();
  const std::string left_open = "Shop:///vas/shop/left_open.tml";
  const int down = raw_key(CVBR_KEY_DOWN);
  const int enter = raw_key(CVBR_KEY_ENTER);
  std::int32_t left = 0, noticed = 0;
  Totals sold;
  // Left open, told, then a sale and the end of day from the shop's menu:
  // its first line, then its fourth.
  std::vector<e2e::Step> steps = {
      {left_open + "#posted", [&] { left = shop_int("shop.pending_id"); }, e2e::key('1')},
      {kPendingNotice, [&] { noticed = shop_int("shop.pending_id"); }, e2e::key('1')},
      {shop::kStartMenu, nullptr, enter}};
  steps = then(steps, then(swiped_to_approval("500"), {{sale_at("approved"), nullptr, enter},
                                                       {sale_at("check_signature"), nullptr, enter},
                                                       {shop::kStartMenu, [&] { sold = totals(); }, down},
                                                       {shop::kStartMenu, nullptr, down},
                                                       {shop::kStartMenu, nullptr, down},
                                                       {shop::kStartMenu, nullptr, enter},
                                                       {std::string(shop::kEodUri) + "#today", nullptr, e2e::key('1')},
                                                       {std::string(shop::kEodUri) + "#taken_noted", nullptr, e2e::key('1')},
                                                       {shop::kStartMenu, nullptr, 0}}));
  run(left_open.c_str(), steps);
  EXPECT_GT(left, 0);
  EXPECT_EQ(noticed, left);
  EXPECT_EQ(posts_to("/vas/txn"), 2u);
  EXPECT_EQ(sold, (Totals{1, 500}));
  EXPECT_EQ(posts_to("/vas/reconciliation"), 2u);  // the totals and the sale's record ("failed")
  EXPECT_EQ(totals(), Totals{});
}

}  // namespace
