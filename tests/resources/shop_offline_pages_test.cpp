// The shop's pages with the gateway down on a terminal that was initialised
// with it up: once the shop's start page has been shown, every page of the
// shop opens, and what cannot be done without the gateway is said in the
// shop's words, with the way back to the shop's start page; a page the
// terminal does not hold is told on the start page itself, never on the
// terminal's error page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/http/cache.h"
#include "browser/services/manager/service_manager.h"
#include "browser/tmlparse/page_cache.h"
#include "tests/resources/shop_fixture.h"

namespace {

using shop::kEodUri;
using shop::kStartMenu;

class OfflinePages : public shop::ChipTest {
 protected:
  void SetUp() override {
    ChipTest::SetUp();
    initialise_blank_terminal();
  }
  // The shop's start page shown once with the gateway up, as the first
  // start after the initialisation shows it; then the gateway gone.
  void first_start_then_gateway_down() {
    run(shop::kStartUri, {{kStartMenu, nullptr, 0}});
    gateway_unreachable();
  }

  // The start page's entry `n` (0: the sale, 1: the scan, 2: the loyalty
  // call, 3: the end of day) chosen with DOWN and opened with OK.
  std::vector<e2e::Step> menu_entry(int n) const {
    std::vector<e2e::Step> steps(static_cast<std::size_t>(n), {kStartMenu, nullptr, raw_key(CVBR_KEY_DOWN)});
    steps.push_back({kStartMenu, nullptr, raw_key(CVBR_KEY_ENTER)});
    return steps;
  }

  // The sale up to its card screen, from the start page's first entry.
  std::vector<e2e::Step> sale_to_card() const { return then(menu_entry(0), amount_typed("1234")); }

  static std::string page_at(const char* page, const char* screen) {
    return std::string("Shop:///vas/shop/") + page + ".tml#" + screen;
  }
};

// Every page of the shop, none of them opened before: each opens from the
// start page with the gateway down, says what it cannot do in the shop's
// words where it needs the gateway (the sale's no connection, the end of
// day's day kept), and leads back to the start page; nothing shows the
// terminal's error page.
TEST_F(OfflinePages, EveryShopPageOpensWithTheGatewayDownOnceTheStartPageWasShown) {
  first_start_then_gateway_down();
  const int stop = raw_key(CVBR_KEY_STOP);
  std::string eod_words;
  struct Case {
    const char* page;
    std::vector<e2e::Step> steps;  // from the start page's menu back to it
  };
  const Case cases[] = {
      {"eod", then(menu_entry(3), {{std::string(kEodUri) + "#today", nullptr, e2e::key('1')},
                                   {std::string(kEodUri) + "#told", [&] { eod_words = shop_text("shop.eod_words"); },
                                    e2e::key('1')}})},
      {"sale", then(sale_to_card(), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                     {sale_at("no_connection"), nullptr, e2e::key('1')}})},
      {"chip", then(sale_to_card(), {{sale_at("card"), nullptr, 0, insert("Shop PIN card")},
                                     {chip_at("pin"), nullptr, stop},
                                     {chip_at("ended"), nullptr, e2e::key('1')},
                                     {chip_at("remove"), nullptr, 0, remove_card}})},
      {"scan", then(menu_entry(1), {{page_at("scan", "read"), nullptr, stop}})},
      {"call", then(menu_entry(2), {{"Shop:///vas/shop/call.tml", nullptr, stop}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    run(shop::kStartUri, then(c.steps, {{kStartMenu, nullptr, 0}}));
  }
  EXPECT_EQ(eod_words, "No connection. The day stays open: try again.");
  EXPECT_EQ(posts_to("/vas/txn"), 0u);
  EXPECT_EQ(totals(), Totals{});
}

// A page of the shop that the terminal no longer holds (the cache gave its
// room to another service's pages, as it does when full) and cannot fetch
// with the gateway down: the start page says so in the shop's words, whole
// on the smallest display (5100's), and a key leads back to its menu.
TEST_F(OfflinePages, APageTheTerminalDoesNotHoldIsToldOnTheStartPage) {
  power_cycle_terminal(5100);
  first_start_then_gateway_down();
  const auto shop_id = ServiceGetId(shop::kService);
  ASSERT_TRUE(shop_id);
  cache_elem* eod = cache_find_by_uri(kEodUri, *shop_id);
  ASSERT_NE(eod, nullptr);
  cache_remove(eod, HTTP_ERR_NOT_CACHED);
  run(shop::kStartUri, then(menu_entry(3), {{page_at("start", "unavailable"),
                                             [&] { EXPECT_TRUE(display_is("shop_page_unavailable_5100")); },
                                             e2e::key('1')},
                                            {kStartMenu, nullptr, 0}}));
  EXPECT_EQ(text("err.code.high"), "-32627");
}

// A page of the shop fetched as it is chosen (the terminal no longer held
// it), the gateway up, whose variables the terminal could not save as it
// took the page in (that save refused once): the start page says "Not
// finished" in the shop's words, not that the page is not on the terminal,
// and a key leads back to its menu, where the page opens.
TEST_F(OfflinePages, APageWhoseVariablesCouldNotBeSavedIsToldNotFinished) {
  run(shop::kStartUri, {{kStartMenu, nullptr, 0}});
  const auto shop_id = ServiceGetId(shop::kService);
  ASSERT_TRUE(shop_id);
  cache_elem* eod = cache_find_by_uri(kEodUri, *shop_id);
  ASSERT_NE(eod, nullptr);
  cache_remove(eod, HTTP_ERR_NOT_CACHED);
  count_page_saves(1);
  run(shop::kStartUri, then(then(menu_entry(3), {{page_at("start", "not_finished"), nullptr, e2e::key('1')}}),
                            then(menu_entry(3), {{std::string(kEodUri) + "#today", nullptr, raw_key(CVBR_KEY_STOP)},
                                                 {kStartMenu, nullptr, 0}})));
  const std::vector<std::string> saves = page_saves().screens;
  EXPECT_TRUE(page_saves_done());
  EXPECT_EQ(saves.front(), kEodUri);  // as the page was taken in
}

}  // namespace
