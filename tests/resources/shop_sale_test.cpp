// The shop's sale as a merchant meets it on a blank terminal that the test
// gateway initialises and configures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/services/manager/service_manager.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "tests/resources/shop_fixture.h"
#include "utils/common/errors.h"
#include "varlib/varlib.h"

namespace {

using shop::ShopTest;

// The blank terminal takes its password, then its configuration: the
// service list into the store at once, the shop's card tables into the
// configuration storage "c:/cfgm" with the shop's first page, its start
// page with the shop's menu.
TEST_F(ShopTest, BlankTerminalTakesItsConfigurationAndShowsTheShopsMenu) {
  initialise_blank_terminal();
  // The shop as the service list names it, with its start page.
  auto service = ServiceNameGetInfo(shop::kService);
  ASSERT_TRUE(service);
  EXPECT_EQ((*service)->uri, "/vas/shop/start.tml");
  const std::string start = std::string(shop::kService) + "://" + (*service)->uri;
  EXPECT_EQ(start, shop::kStartUri);
  run(start.c_str(), {{shop::kStartMenu, nullptr, 0}});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GT(e2e::EndToEnd::inked(shown[0]), 200u);
  // The service list as the store keeps it, naming the shop.
  auto list = VarlibRead(system_scope, "cvbr.sm.cfg");
  ASSERT_TRUE(list);
  const auto* services = static_cast<const tml_opaque*>(*list);
  ASSERT_NE(services, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(services->bytes), services->length);
  EXPECT_NE(bytes.find("Shop"), std::string::npos);
  // Each card table of the shop: magnetic cards, chip cards, hot cards.
  const auto cfgm = root_ / "cfgm";
  ASSERT_TRUE(e2e::fs::is_directory(cfgm));
  std::string tables;
  for (const auto& entry : e2e::fs::recursive_directory_iterator(cfgm))
    tables += entry.path().filename().string() + " ";
  for (const char* table : {"mib", "mtb", "mcb", "mrb", "icb", "iab", "ikb", "hcb"})
    EXPECT_NE(tables.find(table), std::string::npos) << tables;
  const std::string log = gateway_log();
  for (const char* object : {"mag-card-configuration", "iccemv-configuration", "hotcardlist-configuration"})
    EXPECT_NE(log.find(object), std::string::npos) << object;
}

// The good card pays: swiped, checked, posted, approved, confirmed on a key,
// printed with a line for the cardholder's signature, which the merchant is
// asked to check; the totals grow by the sale. The post and the receipt show
// the card number masked; the receipt the amount in euro.
TEST_F(ShopTest, TheGoodCardPaysBySwipe) {
  initialise_blank_terminal();
  const std::size_t paper_before = paper.lines.size();
  sell("1234");
  EXPECT_EQ(posts_to("/vas/txn"), 1u) << gateway_log();
  EXPECT_NE(gateway_log().find("400000******7899"), std::string::npos);
  EXPECT_EQ(gateway_log().find("4000001234567899"), std::string::npos);
  EXPECT_EQ(shop_text("transaction.authcode"), "A12345");
  EXPECT_EQ(totals(), (Totals{1, 1234}));
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_swipe_receipt"));
}

// A refused card shows why on the refusal screen, and nothing is posted.
TEST_F(ShopTest, TheParsersRiskChecksRefuseHotListedAndExpiredCards) {
  initialise_blank_terminal();
  struct Case {
    const char* card;
    const char* reason;
    int code;
  };
  const Case cases[] = {{"Hot-listed card", "Card found in Hot Card List", -32742},
                        {"Expired card", "Card is expired", -32712}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    run(shop::kSaleUri, then(amount_typed("500"), {{sale_at("card"), nullptr, 0, swipe(c.card)},
                                                   {sale_at("refused"), nullptr, 0}}));
    EXPECT_EQ(shop_text("shop.refusal"), c.reason);
    EXPECT_EQ(cvbr_strerror(c.code), std::string(c.reason));
  }
  EXPECT_EQ(posts_to("/vas/txn"), 0u);
  EXPECT_EQ(totals(), Totals{});
}

// The gateway gone when the sale is posted: the connection-error screen,
// told that nothing was sent, the transaction closed as failed and nothing
// totalled; with the gateway back the next sale goes through.
TEST_F(ShopTest, WithoutTheGatewayTheSaleFailsAndTheNextOneGoesThrough) {
  initialise_blank_terminal();
  const auto swipe_without_gateway = [this] {
    gateway_.reset();
    mag_card_swipe("Good card");
  };
  run(shop::kSaleUri, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe_without_gateway},
                                                   {sale_at("no_connection"), nullptr, 0}}));
  EXPECT_EQ(text("err.code.high"), "-32401");  // no connection: not sent
  EXPECT_EQ(totals(), Totals{});
  restart_gateway();
  sell("500");
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
  EXPECT_EQ(totals(), (Totals{1, 500}));
}

// Without a touch screen (5100) a swiped sale prints the same receipt, with
// its line for the signature, and the merchant is asked to check it.
TEST_F(ShopTest, OnAModelWithoutTouchScreenASwipeIsSignedOnTheReceipt) {
  initialise_blank_terminal();
  power_cycle_terminal(5100);
  const std::size_t paper_before = paper.lines.size();
  sell("1234");
  EXPECT_EQ(shop_text("shop.cvm"), "paper");
  EXPECT_EQ(totals(), (Totals{1, 1234}));
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_swipe_receipt"));
}

// Without a printer (6780) a swiped card is signed on the touch screen, as
// a chip card is, and posted with the signature; the receipt shows on the
// display until a key.
TEST_F(ShopTest, OnAModelWithoutPrinterASwipeIsSignedOnTheDisplay) {
  initialise_blank_terminal();
  power_cycle_terminal(6780);
  const std::string sign = "Shop:///vas/shop/chip.tml#sign";
  const int enter = raw_key(CVBR_KEY_ENTER);
  run(shop::kSaleUri, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                  {sign, nullptr, 0, sign_in_the_box},
                                                  {sign, nullptr, enter},
                                                  {sign, nullptr, raw_key(CVBR_KEY_DOWN)},
                                                  {sign, nullptr, enter},
                                                  {sale_at("approved"), nullptr, enter},
                                                  {sale_at("receipt_shown"), nullptr, enter},
                                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(shop_text("shop.cvm"), "signature");
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
  EXPECT_NE(gateway_log().find("shop.signature"), std::string::npos);
  EXPECT_TRUE(paper.lines.empty());
  EXPECT_EQ(totals(), (Totals{1, 1234}));
}

// STOP leaves the sale for the shop's start page from the amount and from
// the card screen, with nothing posted; MENU opens the terminal's menu.
TEST_F(ShopTest, StopGoesBackToTheStartPageAndMenuToTheTerminalsMenu) {
  initialise_blank_terminal();
  const int stop = raw_key(CVBR_KEY_STOP);
  run(shop::kSaleUri, {{shop::kSaleUri, nullptr, e2e::key('5')}, {shop::kSaleUri, nullptr, stop}, {shop::kStartMenu, nullptr, 0}});
  run(shop::kSaleUri, then(amount_typed("500"), {{sale_at("card"), nullptr, stop}, {shop::kStartMenu, nullptr, 0}}));
  run(shop::kSaleUri, {{shop::kSaleUri, nullptr, raw_key(CVBR_KEY_MENU)}, {"emb://e_menu.tml", nullptr, 0}});
  EXPECT_EQ(posts_to("/vas/txn"), 0u) << gateway_log();
  EXPECT_EQ(totals(), Totals{});
  // The next sale starts afresh and goes through.
  sell("500");
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
  EXPECT_EQ(totals(), (Totals{1, 500}));
}

// The amount shows as money while it is typed; an empty or zero amount is
// refused with the bad-data block's message, then the field is back.
TEST_F(ShopTest, TheAmountShowsAsMoneyAndAZeroAmountIsRefused) {
  initialise_blank_terminal();
  const int enter = raw_key(CVBR_KEY_ENTER);
  std::vector<std::vector<std::uint8_t>> messages;
  run(shop::kSaleUri, {{shop::kSaleUri, nullptr, enter},  // nothing typed
                       {shop::kSaleUri, [&] { messages.push_back(pixels()); }, enter},
                       {shop::kSaleUri, nullptr, e2e::key('0')},
                       {shop::kSaleUri, nullptr, enter},
                       {shop::kSaleUri, [&] {
                          messages.push_back(pixels());
                          EXPECT_TRUE(display_is("shop_amount_refused"));
                        }, enter},
                       {shop::kSaleUri, nullptr, e2e::key('1')},
                       {shop::kSaleUri, nullptr, e2e::key('2')},
                       {shop::kSaleUri, nullptr, e2e::key('3')},
                       {shop::kSaleUri, nullptr, e2e::key('4')},
                       {shop::kSaleUri, [&] { EXPECT_TRUE(display_is("shop_amount_typed")); }, enter},
                       {sale_at("card"), nullptr, 0}});
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], messages[1]);  // the same message for both
  EXPECT_EQ(shop_int("shop.amount"), 1234);
}

class ShopAmountOnModels : public shop::ShopTest, public ::testing::WithParamInterface<int> {};

// The amount as a merchant reads it, on every model: an empty amount is
// refused with words that name the range, the same words each time; zeros
// typed first are no digits of it, so 0, 0 and 5 show as 0.05; the largest
// amount, 999999.99, shows whole and a ninth digit is not taken; the sale
// goes on with it.
TEST_P(ShopAmountOnModels, TheAmountReadsAsMoneyUpToItsLimit) {
  const int model = GetParam();
  initialise_blank_terminal();
  if (model != 8550) power_cycle_terminal(model);
  const std::string name = "shop_amount_" + std::to_string(model);
  const auto refused = [&] { EXPECT_TRUE(display_is(name + "_refused")); };
  std::vector<e2e::Step> steps = {
      {shop::kSaleUri, nullptr, raw_key(CVBR_KEY_ENTER)},
      {shop::kSaleUri, refused, raw_key(CVBR_KEY_ENTER)},
      {shop::kSaleUri, nullptr, raw_key(CVBR_KEY_ENTER)},
      {shop::kSaleUri, refused, raw_key(CVBR_KEY_ENTER)},
      {shop::kSaleUri, nullptr, e2e::key('0')},
      {shop::kSaleUri, nullptr, e2e::key('0')},
      {shop::kSaleUri, nullptr, e2e::key('5')},
      {shop::kSaleUri, [&] { EXPECT_TRUE(display_is(name + "_cents")); }, raw_key(CVBR_KEY_CLEAR)}};
  for (const char digit : std::string("123456789")) steps.push_back({shop::kSaleUri, nullptr, e2e::key(digit)});
  steps.push_back({shop::kSaleUri, [&] { EXPECT_TRUE(display_is(name + "_largest")); }, raw_key(CVBR_KEY_ENTER)});
  steps.push_back({sale_at("card"), nullptr, 0});
  run(shop::kSaleUri, steps);
  EXPECT_EQ(shop_int("shop.amount"), 12345678);
}

INSTANTIATE_TEST_SUITE_P(Models, ShopAmountOnModels, ::testing::Values(8550, 6780, 5100));

// A few cents print as money on the receipt: 0.05, not ".5".
TEST_F(ShopTest, AFewCentsPrintAsMoney) {
  initialise_blank_terminal();
  const std::size_t paper_before = paper.lines.size();
  sell("5");
  EXPECT_EQ(shop_text("shop.amount_text"), "0.05");
  EXPECT_EQ(totals(), (Totals{1, 5}));
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_cents_receipt"));
}

// A sale from the shop's start page with the good card swiped.
class RefusedSave : public ShopTest {
 protected:
  void sale_from_the_menu(const std::string& cents, std::vector<std::string>& met) {
    ShopTest::sale_from_the_menu(cents, met, swipe("Good card"));
  }
};

// One save of the shop's variables refused in a sale, at each of its saves
// in turn (the screens' settings after the transaction starts, the sale
// noted before its post, its note cleared once counted); then one save of
// the terminal's own variables, which each screen change saves with the
// page's, at each screen. The sale goes on in the
// shop's words: before the post it ends "Not finished", nothing posted,
// and the start page names no sale; once posted it is confirmed, counted
// and its receipt printed, and the start page names nothing either, after
// a power-on too. The next sale goes through.
TEST_F(RefusedSave, OfTheSaleIsToldAndLosesNoSale) {
  initialise_blank_terminal();
  sell("1234");
  const e2e::fs::path disk = root_.string() + "-saves";
  save_disk(disk);
  const auto on_the_menu = [&] { restore_disk(disk); };
  // The saves of one sale, the terminal's too or not.
  const auto saves_of_a_sale = [&](bool terminals_too) {
    on_the_menu();
    count_page_saves(0, 0, terminals_too);
    std::vector<std::string> met;
    sale_from_the_menu("700", met);
    const std::vector<std::string> saves = page_saves().screens;
    (void)page_saves_done();
    return saves;
  };
  // The save numbered `k` refused in a sale: judged as above.
  const auto refused_at = [&](int k, bool terminals_too) {
    on_the_menu();
    const std::size_t posted = posts_to("/vas/txn"), paper_before = paper.lines.size();
    count_page_saves(k, 0, terminals_too);
    std::vector<std::string> met;
    sale_from_the_menu("700", met);
    EXPECT_TRUE(page_saves_done());
    const bool sent = posts_to("/vas/txn") > posted;
    for (const std::string& screen : met) EXPECT_TRUE(the_shops(screen)) << screen;
    EXPECT_EQ(met.back(), shop::kStartMenu) << ::testing::PrintToString(met);
    EXPECT_EQ(std::count(met.begin(), met.end(), sale_at("not_posted")), sent ? 0 : 1)
        << ::testing::PrintToString(met);
    EXPECT_EQ(totals(), (Totals{sent ? 2u : 1u, sent ? 1934u : 1234u}));
    EXPECT_EQ(paper.lines.size() > paper_before, sent);  // its receipt
    EXPECT_EQ(shop_int("shop.pending_id"), 0);
    // Nothing left to name, after a power-on too; the next sale goes.
    power_cycle_terminal();
    met.clear();
    start_page(met);
    EXPECT_EQ(met, std::vector<std::string>{shop::kStartMenu});
    sell("500");
    EXPECT_EQ(totals(), (Totals{sent ? 3u : 2u, sent ? 2434u : 1734u}));
    return sent;
  };
  std::vector<std::string> saves = saves_of_a_sale(false);
  ASSERT_EQ(std::count(saves.begin(), saves.end(), sale_at("post")), 1) << ::testing::PrintToString(saves);
  for (int k = 1; k <= static_cast<int>(saves.size()); ++k) {
    SCOPED_TRACE(testing::Message() << "save " << k << " refused, at " << saves[k - 1]);
    (void)refused_at(k, false);
    if (HasFailure()) break;
  }
  saves = saves_of_a_sale(true);
  ASSERT_EQ(std::count(saves.begin(), saves.end(), sale_at("approved")), 1) << ::testing::PrintToString(saves);
  bool approved = false;
  for (int k = 1; k <= static_cast<int>(saves.size()); ++k) {
    SCOPED_TRACE(testing::Message() << "save " << k << " refused, the terminal's too, at " << saves[k - 1]);
    approved = approved || saves[k - 1] == sale_at("approved");
    const bool sent = refused_at(k, true);
    EXPECT_TRUE(sent || !approved);  // a sale approved is confirmed
    if (HasFailure()) break;
  }
  e2e::fs::remove_all(disk);
}

// One save of the shop's variables refused on its start page while it
// names a sale the gateway approved and the terminal never confirmed (cut
// off on "Approved"), or one of the terminal's own variables: the
// merchant's key acknowledges it all the same, in the shop's words, and it
// is not named again, after a power-on either.
TEST_F(RefusedSave, OfTheStartPageAcknowledgesTheSaleNamed) {
  initialise_blank_terminal();
  run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                 {sale_at("approved"), nullptr, 0}}));
  const e2e::fs::path disk = root_.string() + "-saves";
  save_disk(disk);
  const auto on_the_start = [&] { restore_disk(disk); };
  const std::string notice = std::string(shop::kStartUri) + "#interrupted";
  // The page's saves alone, then the terminal's too.
  for (const bool terminals_too : {false, true}) {
    on_the_start();
    count_page_saves(0, 0, terminals_too);
    std::vector<std::string> met;
    start_page(met);
    ASSERT_EQ(met, (std::vector<std::string>{notice, shop::kStartMenu}));
    const std::vector<std::string> saves = page_saves().screens;
    (void)page_saves_done();
    ASSERT_FALSE(saves.empty());
    for (int k = 1; k <= static_cast<int>(saves.size()); ++k) {
      // The terminal's save as the page loads, before any of its screens
      // runs, is no screen's: the terminal's own error page tells it.
      if (saves[k - 1].find('#') == std::string::npos) continue;
      SCOPED_TRACE(testing::Message() << "save " << k << (terminals_too ? " (the terminal's too)" : "")
                                      << " refused, at " << saves[k - 1]);
      on_the_start();
      count_page_saves(k, 0, terminals_too);
      met.clear();
      start_page(met);
      EXPECT_TRUE(page_saves_done());
      for (const std::string& screen : met) EXPECT_TRUE(the_shops(screen)) << screen;
      // A screen before the notice that failed says so first.
      EXPECT_EQ(std::count(met.begin(), met.end(), notice), 1) << ::testing::PrintToString(met);
      EXPECT_TRUE(met.front() == notice || met.front() == std::string(shop::kStartUri) + "#not_finished")
          << met.front();
      EXPECT_EQ(met.back(), shop::kStartMenu) << ::testing::PrintToString(met);
      power_cycle_terminal();
      met.clear();
      start_page(met);
      EXPECT_EQ(met, std::vector<std::string>{shop::kStartMenu});
      EXPECT_EQ(totals(), Totals{});
    }
  }
  e2e::fs::remove_all(disk);
}

}  // namespace
