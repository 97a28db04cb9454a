// A chip-card sale as the merchant and the cardholder make it on the
// simulated 8550: the shop's chip page runs the EMV flow on the simulated
// reader and kernel, with the PIN typed on the terminal's keypad or a
// signature drawn on its display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/terminal/async/async_per.h"
#include "tests/resources/shop_fixture.h"
#include "utils/common/base64.h"
#include "varlib/varlib.h"

namespace {

using ChipSale = shop::ChipTest;

// The PIN card asks for its PIN offline: typed on the terminal's keypad
// (its green ENTER key ends the entry) while the display shows the prompt
// and the echo, checked by the card; the sale is then submitted, completed
// online by the card, confirmed on a key and printed with "PIN verified";
// the card is asked back until it is out, then the shop's start page.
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
                                  {chip_at("remove"), [] { EXPECT_NE(zuk::sim::icc_reader().cur_card, nullptr); }, 0,
                                   remove_card},
                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(cvm, "pin");
  // The secure entry's prompt, then its echo of the first digit.
  ASSERT_EQ(shown.size(), 14u);
  EXPECT_GT(inked(shown[6]), 100u);
  EXPECT_NE(shown[7], shown[6]);
  EXPECT_EQ(text("card.parser.verdict"), "offline");  // the card approved the issuer's answer
  EXPECT_EQ(posts_to("/vas/txn"), 1u) << gateway_log();
  EXPECT_NE(gateway_log().find("476173******0119"), std::string::npos);
  EXPECT_EQ(totals(), (Totals{1, 1234}));
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_chip_pin_receipt"));
}

// A wrong PIN: the card refuses it with tries left, and the page asks for
// the PIN again saying "Wrong PIN"; the right one then pays.
TEST_F(ChipSale, AWrongPinIsToldAndAskedForAgain) {
  initialise_blank_terminal();
  std::string cvr;
  std::vector<e2e::Step> steps{{sale_at("card"), nullptr, 0, insert("Shop PIN card")}};
  steps = then(steps, pin_typed(chip_at("pin"), "9999"));
  steps = then(steps, pin_typed(chip_at("pin_again"), "1234"));
  // Before the second entry: the card's answer to the first, and the prompt.
  steps[6].check = [&] {
    cvr = text("card.parser.cvr");
    EXPECT_TRUE(display_is("shop_pin_wrong"));
  };
  steps.push_back({sale_at("approved"), nullptr, 0});
  run(shop::kSaleUri, then(amount_typed("700"), steps));
  EXPECT_EQ(cvr, "failed");
  EXPECT_EQ(text("card.emv.last_attempt"), "0");
  EXPECT_EQ(shop_text("shop.cvm"), "pin");
}

// Three wrong PINs: the third is asked for as the last try, as the card
// tells; then the card is refused, and the refusal names the PIN. The card
// is asked back, and nothing is posted.
TEST_F(ChipSale, TheLastTryIsToldAndARefusalForThePinNamesIt) {
  initialise_blank_terminal();
  std::string last_attempt;
  std::vector<e2e::Step> steps{{sale_at("card"), nullptr, 0, insert("Shop PIN card")}};
  steps = then(steps, pin_typed(chip_at("pin"), "9999"));
  steps = then(steps, pin_typed(chip_at("pin_again"), "9999"));
  steps = then(steps, pin_typed(chip_at("pin_again_last"), "9999"));
  steps[11].check = [&] {
    last_attempt = text("card.emv.last_attempt");
    EXPECT_TRUE(display_is("shop_pin_last_try"));
  };
  steps = then(steps, {{sale_at("refused"), [&] { EXPECT_TRUE(display_is("shop_refused_for_pin")); }, e2e::key('1')},
                       {chip_at("remove"), nullptr, 0, remove_card},
                       {shop::kStartMenu, nullptr, 0}});
  run(shop::kSaleUri, then(amount_typed("700"), steps));
  EXPECT_EQ(last_attempt, "1");
  EXPECT_EQ(text("card.parser.cvr"), "pin_tries");
  EXPECT_EQ(shop_text("shop.refusal").rfind("Not Authorized", 0), 0u) << shop_text("shop.refusal");
  EXPECT_EQ(shop_text("shop.pin_note"), "Wrong PIN: no tries left");
  EXPECT_EQ(posts_to("/vas/txn"), 0u);
  EXPECT_EQ(totals(), Totals{});
}

// STOP on the signature screen, after the steps `first` on the way there:
// the card's payment is cancelled, said so, the card asked back, then the
// shop's start page; nothing is posted.
class SignatureStop : public shop::ChipTest {
 protected:
  void stopped_after(std::vector<e2e::Step> first) {
    std::string said;
    first.insert(first.begin(), {sale_at("card"), nullptr, 0, insert("Shop signature card")});
    run(shop::kSaleUri, then(amount_typed("700"),
                             then(first, {{chip_at("sign"), nullptr, raw_key(CVBR_KEY_STOP)},
                                          {chip_at("ended"), [&] { said = shop_text("shop.end_reason"); },
                                           e2e::key('1')},
                                          {chip_at("remove"), nullptr, 0, remove_card},
                                          {shop::kStartMenu, nullptr, 0}})));
    EXPECT_EQ(said, "Cancelled");
    EXPECT_EQ(posts_to("/vas/txn"), 0u);
    EXPECT_EQ(totals(), Totals{});
  }
};

TEST_F(SignatureStop, StopOnTheSignatureScreenAsksTheCardBack) {
  initialise_blank_terminal();
  stopped_after({});
  // The next sale pays.
  run(shop::kSaleUri, then(amount_typed("700"),
                           then({{sale_at("card"), nullptr, 0, insert("Shop PIN card")}},
                                then(pin_typed(chip_at("pin"), "1234"), {{sale_at("approved"), nullptr, 0}}))));
}

// Done tapped right after signing, as a finger does it: pressed and
// released. The press sends the form; the release, still queued while the
// signature capture keeps asking for coordinates, taps nothing, so the
// approval waits for its key.
TEST_F(ChipSale, DoneTappedOnceWaitsOnTheApproval) {
  initialise_blank_terminal();
  // A line across the box, then at once a tap on Done.
  const auto sign_and_tap_done = [] {
    sign_in_the_box();
    tap_done();
  };
  run(shop::kSaleUri, then(amount_typed("2500"), {{sale_at("card"), nullptr, 0, insert("Shop signature card")},
                                                  {chip_at("sign"), nullptr, 0, sign_and_tap_done},
                                                  {sale_at("approved"), nullptr, e2e::key('1')},
                                                  {chip_at("remove"), nullptr, 0, remove_card},
                                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
}

// Done tapped on a box left blank: the box keeps no value (no blank image),
// so the page refuses it in words and asks for the signature again; STOP
// there still cancels the sale, and nothing is posted.
TEST_F(SignatureStop, DoneOnAnEmptyBoxIsRefusedAndAskedAgain) {
  initialise_blank_terminal();
  const auto unsigned_box = [&] {
    auto value = VarlibRead(shop_scope(), "shop.signature");
    ASSERT_TRUE(value);
    const auto* image = static_cast<const tml_opaque*>(*value);
    EXPECT_TRUE(image == nullptr || image->length == 0);
  };
  stopped_after({{chip_at("sign"), nullptr, 0, tap_done}, {chip_at("sign_first"), unsigned_box, e2e::key('1')}});
}

// A card that declines: the kernel's cryptogram refuses the sale at risk
// management, the page shows why and asks for the card back; nothing is
// posted.
TEST_F(ChipSale, ADecliningCardIsRefused) {
  initialise_blank_terminal();
  run(shop::kSaleUri, then(amount_typed("900"), {{sale_at("card"), nullptr, 0, insert("Shop declined card")},
                                                 {sale_at("refused"), nullptr, e2e::key('1')},
                                                 {chip_at("remove"), nullptr, 0, remove_card},
                                                 {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(text("card.parser.verdict"), "reject");
  EXPECT_EQ(shop_text("shop.refusal").rfind("Not Authorized", 0), 0u) << shop_text("shop.refusal");
  EXPECT_EQ(posts_to("/vas/txn"), 0u);
  EXPECT_EQ(totals(), Totals{});
}

// The windows' side of signing: the ink the drawing board sends to the
// display's window, with the box it is drawn in.
class InkWindows : public e2e::PaperWindows {
 public:
  void ink_line(int x0, int y0, int x1, int y1, const sim_ink_box& box) override {
    lines.push_back({x0, y0, x1, y1});
    boxes.push_back(box);
  }
  struct Line {
    int x0, y0, x1, y1;
  };
  std::vector<Line> lines;
  std::vector<sim_ink_box> boxes;
};

// The signature card asks for a signature: the page sees card.emv.signature
// 1 and shows its signature box; focused, the box opens the signature
// channel on its own rectangle; a stroke drawn with the mouse on the display
// is inked in the box; enter keeps the one-bit image in shop.signature, and
// the transaction posted to the gateway carries it.
TEST_F(ChipSale, ChipAndSignature) {
  initialise_blank_terminal();
  InkWindows ink;
  rnm_input box{};
  const std::string sign = chip_at("sign");
  const auto signing = [&] {
    EXPECT_EQ(text("card.emv.signature"), "1");
    const rnm_focus_element* f = cvbr_focus_get_rnm_focus(cvbr_context.focus);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->type, RNM_INPUT);
    box = f->focusElements.input;
    EXPECT_EQ(box.type, INP_SIGNATURE);
    EXPECT_NE(cvbr_context.per_mask & static_cast<int>(ASYNC_SIGNATURE), 0);
  };
  // A line across the middle of the box, pressed, moved and released.
  const auto stroke = [&] {
    const auto y = static_cast<std::int16_t>(box.y + box.h / 2);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box.x + 10), y, 1);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box.x + box.w / 2), y, 2);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box.x + box.w - 10), y, 2);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box.x + box.w - 10), y, 0);
  };
  std::string cvm;
  run(shop::kSaleUri,
      then(amount_typed("2500"), {{sale_at("card"), nullptr, 0, insert("Shop signature card")},
                                  {sign, signing, 0, stroke},
                                  {sign, nullptr, HMI_KEY_ENTER},
                                  {sign, nullptr, e2e::kRawDown},
                                  {sign, nullptr, HMI_KEY_ENTER},
                                  {sale_at("approved"), [&] { cvm = shop_text("shop.cvm"); }, e2e::key('1')},
                                  {chip_at("remove"), nullptr, 0, remove_card},
                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(cvm, "signature");
  // The receipt asks for no second signature on paper.
  EXPECT_EQ(shop_text("shop.cvm_line"), "Signed on the terminal");
  // Inked in the box the channel was opened on.
  ASSERT_FALSE(ink.lines.empty());
  for (const sim_ink_box& b : ink.boxes) {
    EXPECT_EQ(b.x, box.x);
    EXPECT_EQ(b.y, box.y);
    EXPECT_EQ(b.width, box.w);
    EXPECT_EQ(b.height, box.h);
  }
  // The image: its header (version 0, width, height, depth 1, little-endian)
  // and black dots on the stroke's row only.
  tml_scope* scope = shop_scope();
  ASSERT_NE(scope, nullptr);
  auto value = VarlibRead(scope, "shop.signature");
  ASSERT_TRUE(value);
  const auto* image = static_cast<const tml_opaque*>(*value);
  ASSERT_NE(image, nullptr);
  const std::size_t row = (static_cast<std::size_t>(box.w) + 7) / 8;
  ASSERT_EQ(image->length, 6 + row * static_cast<std::size_t>(box.h));
  const std::vector<std::uint8_t> head(image->bytes, image->bytes + 6);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(box.w), static_cast<std::uint8_t>(box.w >> 8),
                                             static_cast<std::uint8_t>(box.h), static_cast<std::uint8_t>(box.h >> 8), 1}));
  std::vector<int> inked_rows;
  for (int y = 0; y < box.h; ++y)
    for (std::size_t x = 0; x < row; ++x)
      if (image->bytes[6 + static_cast<std::size_t>(y) * row + x] != 0) {
        inked_rows.push_back(y);
        break;
      }
  // One row, the stroke's (its way through the touch units may move it by
  // a dot).
  ASSERT_EQ(inked_rows.size(), 1u);
  EXPECT_NEAR(inked_rows[0], box.h / 2, 1);
  // Posted with the transaction, as its opaque value's text (Base64).
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
  std::string posted(base64_size(image->length), '\0');
  posted.resize(base64_encode(std::span<const std::uint8_t>(image->bytes, image->length), posted) - 1);
  const std::string log = gateway_log();
  const auto post = log.find("\npost /vas/txn ");
  ASSERT_NE(post, std::string::npos);
  const auto field = log.find("shop.signature", post);
  ASSERT_NE(field, std::string::npos);
  EXPECT_NE(log.find(posted, field), std::string::npos);
}

// Without a touch screen (5100) the signature card's cardholder signs the
// paper receipt: it prints a line for the signature and the merchant is
// asked to check it; the card is then asked back.
TEST_F(ChipSale, OnAModelWithoutTouchScreenTheSignatureGoesOnTheReceipt) {
  initialise_blank_terminal();
  power_cycle_as(5100);
  const std::size_t paper_before = paper.lines.size();
  run(shop::kSaleUri,
      then(amount_typed("2500"), {{sale_at("card"), nullptr, 0, insert("Shop signature card")},
                                  {sale_at("approved"), nullptr, raw_key(CVBR_KEY_ENTER)},
                                  {sale_at("check_signature"), nullptr, raw_key(CVBR_KEY_ENTER)},
                                  {chip_at("remove"), nullptr, 0, remove_card},
                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(shop_text("shop.cvm"), "paper");
  EXPECT_EQ(posts_to("/vas/txn"), 1u) << gateway_log();
  EXPECT_EQ(totals(), (Totals{1, 2500}));
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_chip_paper_signature_receipt"));
}

// Without a printer (6780) the receipt is shown on the display until a key;
// then the card is asked back.
TEST_F(ChipSale, OnAModelWithoutPrinterTheReceiptIsShown) {
  initialise_blank_terminal();
  power_cycle_as(6780);
  std::vector<e2e::Step> steps{{sale_at("card"), nullptr, 0, insert("Shop PIN card")}};
  steps = then(steps, pin_typed(chip_at("pin"), "1234"));
  steps = then(steps, {{sale_at("approved"), nullptr, raw_key(CVBR_KEY_ENTER)},
                       {sale_at("receipt_shown"), [&] { EXPECT_TRUE(display_is("shop_receipt_shown_6780")); },
                        raw_key(CVBR_KEY_ENTER)},
                       {chip_at("remove"), nullptr, 0, remove_card},
                       {shop::kStartMenu, nullptr, 0}});
  run(shop::kSaleUri, then(amount_typed("1234"), steps));
  EXPECT_TRUE(paper.lines.empty());
  EXPECT_EQ(totals(), (Totals{1, 1234}));
}

// A chip sale from the shop's start page as a merchant makes it: Sale (the
// menu's first line), the amount `cents`, `card` inserted, its PIN 1234
// where it asks for one, a signature and Done where it asks for one, a key
// on every other screen, the card taken out when it is asked back, until
// the start page again. Each screen that waits goes to `met`, at most 30.
class ChipRefusedSave : public shop::ChipTest {
 protected:
  void chip_sale_from_the_menu(const char* card, const std::string& cents, std::vector<std::string>& met) {
    std::size_t pin = 0;
    const std::string digits = "1234";
    sale_from_the_menu(cents, met, insert(card), [&](const std::string& screen) -> std::optional<int> {
      if (screen == chip_at("pin")) return pin < digits.size() ? e2e::key(digits[pin++]) : HMI_KEY_ENTER;
      if (screen == chip_at("sign")) {
        sign_in_the_box();
        tap_done();
        return kActed;
      }
      if (screen == chip_at("remove") || screen == chip_at("remove_again")) {
        remove_card();
        return kActed;
      }
      return std::nullopt;
    });
  }

};

// One save refused in a chip sale, at each save made on the chip page's
// screens in turn (of the shop's saved variables, and of the terminal's,
// which each screen change commits with them), for a PIN card and for a
// signature card. The sale goes on in the shop's words, never the browser's
// error page nor a card's failure: before the post it ends "Not finished",
// nothing posted, paid or counted, the card's payment cancelled; from the
// completion on the card completes it, and it is counted and its receipt
// printed. Either way the card is asked back, and the start page names no
// sale, after a power-on too.
TEST_F(ChipRefusedSave, OfTheChipPageIsToldAndLosesNoSale) {
  initialise_blank_terminal();
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});  // the shop's pages cached
  const e2e::fs::path disk = root_.string() + "-saves";
  save_disk(disk);
  const auto on_the_menu = [&] {
    restore_disk(disk);
    ASSERT_EQ(init_icc_reader(), 0);
  };
  const auto ends_a_sale = [](const std::string& screen) {
    return screen == chip_at("ended") || screen == sale_at("refused") || screen == sale_at("not_completed") ||
           screen == sale_at("no_answer");
  };
  for (const char* card : {"Shop PIN card", "Shop signature card"}) {
    SCOPED_TRACE(card);
    on_the_menu();
    count_page_saves(0, 0, true);
    std::vector<std::string> met;
    chip_sale_from_the_menu(card, "700", met);
    const std::vector<std::string> saves = page_saves().screens;
    (void)page_saves_done();
    ASSERT_EQ(met.back(), shop::kStartMenu) << ::testing::PrintToString(met);
    ASSERT_EQ(totals(), (Totals{1, 700}));
    int walked = 0;
    for (int k = 1; k <= static_cast<int>(saves.size()); ++k) {
      if (!saves[k - 1].starts_with(kChipUri)) continue;  // the sale page's
      ++walked;
      SCOPED_TRACE(testing::Message() << "save " << k << " refused, at " << saves[k - 1]);
      on_the_menu();
      const std::size_t posted = posts_to("/vas/txn"), paper_before = paper.lines.size();
      count_page_saves(k, 0, true);
      met.clear();
      chip_sale_from_the_menu(card, "700", met);
      EXPECT_TRUE(page_saves_done());
      const bool sent = posts_to("/vas/txn") > posted;
      for (const std::string& screen : met) {
        EXPECT_TRUE(the_shops(screen)) << screen;
        EXPECT_FALSE(ends_a_sale(screen)) << screen;
      }
      EXPECT_EQ(met.back(), shop::kStartMenu) << ::testing::PrintToString(met);
      EXPECT_EQ(std::count(met.begin(), met.end(), sale_at("not_posted")), sent ? 0 : 1)
          << ::testing::PrintToString(met);
      EXPECT_EQ(std::count(met.begin(), met.end(), chip_at("remove")) +
                    std::count(met.begin(), met.end(), chip_at("remove_again")),
                1)
          << ::testing::PrintToString(met);
      EXPECT_EQ(totals(), sent ? (Totals{1, 700}) : Totals{});
      EXPECT_EQ(paper.lines.size() > paper_before, sent);  // its receipt
      EXPECT_EQ(shop_int("shop.pending_id"), 0);
      power_cycle_as(model_);
      met.clear();
      start_page(met);
      EXPECT_EQ(met, std::vector<std::string>{shop::kStartMenu});
      if (HasFailure()) break;
    }
    EXPECT_GT(walked, 5);
    if (HasFailure()) break;
  }
  e2e::fs::remove_all(disk);
}

}  // namespace
