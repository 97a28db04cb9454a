// A sale is for the amount the merchant typed: every key typed on a screen
// counts once, in order, however fast; a key counts only on the screen that
// was shown when it was pressed; and OK checks the amount whatever came
// before it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/resources/shop_fixture.h"

namespace {

using shop::ShopTest;

// OK on an untouched amount is checked, whatever came before it in the day:
// after a sale and after a STOP on the card screen the empty amount is
// refused with the field's message, as on a fresh terminal, and nothing
// more is posted.
TEST_F(ShopTest, AnEmptyAmountIsRefusedAfterASaleAndAfterAStop) {
  initialise_blank_terminal();
  const int enter = raw_key(CVBR_KEY_ENTER);
  const int stop = raw_key(CVBR_KEY_STOP);
  int refusals = 0;
  const auto refused = [&] {
    ++refusals;
    EXPECT_EQ(cvbr_context.baddata_flag, 1);
    EXPECT_TRUE(display_is("shop_amount_refused"));
  };
  // From the shop's menu: Sale, OK on the empty amount, the refusal seen
  // and dismissed, STOP back to the menu.
  const std::vector<e2e::Step> empty_ok = {{shop::kStartMenu, nullptr, enter},
                                           {shop::kSaleUri, nullptr, enter},
                                           {shop::kSaleUri, refused, enter},
                                           {shop::kSaleUri, nullptr, stop}};
  std::vector<e2e::Step> day = {{shop::kStartMenu, nullptr, enter}};
  day = then(day, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                              {sale_at("approved"), nullptr, enter},
                                              {sale_at("check_signature"), nullptr, enter}}));
  day = then(day, empty_ok);
  day = then(day, {{shop::kStartMenu, nullptr, enter}});
  day = then(day, then(amount_typed("500"), {{sale_at("card"), nullptr, stop}}));
  day = then(day, empty_ok);
  day = then(day, {{shop::kStartMenu, nullptr, 0}});
  run(shop::kStartUri, day);
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(posts_to("/vas/txn"), 1u) << gateway_log();
  EXPECT_EQ(totals(), (Totals{1, 1234}));
}

class ShopKeysOnModels : public ShopTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    initialise_blank_terminal();
    if (GetParam() != 8550) power_cycle_terminal(GetParam());
  }
};

// Four digits typed before the browser has handled the first are all
// taken, in the order typed.
TEST_P(ShopKeysOnModels, DigitsTypedFasterThanTheyAreHandledAllCount) {
  const auto typed_at_once = [] {
    for (const char digit : {'1', '0', '0', '0'}) sim_key_pressed(0, e2e::key(digit));
  };
  run(shop::kSaleUri, {{shop::kSaleUri, nullptr, 0, typed_at_once},
                       {shop::kSaleUri, nullptr, raw_key(CVBR_KEY_ENTER)},
                       {sale_at("card"), nullptr, 0}});
  EXPECT_EQ(shop_int("shop.amount"), 1000);
}

// OK pressed twice while the gateway takes its time to authorise the sale
// answers no later screen: "Approved - press a key" waits for its own key.
// A double OK there ends only the approval: the signature check still
// waits for its own key. One sale is posted and counted.
TEST_P(ShopKeysOnModels, OkTypedBeforeAScreenIsShownAnswersNone) {
  gateway_.reset();
  restart_gateway({"--delay-post", "/vas/txn", "400"});
  const int enter = raw_key(CVBR_KEY_ENTER);
  const auto twice_ok = [enter] {
    sim_key_pressed(0, enter);
    sim_key_pressed(0, enter);
  };
  // Typed once the post has waited a while for its answer.
  using clock = std::chrono::steady_clock;
  std::optional<clock::time_point> posting;
  bool typed_during_post = false;
  paper.during_select = [&] {
    if (typed_during_post || cvbr_context.state != CVBR_ST_SCR_REFRESH || text("cvbr.current_uri") != sale_at("post"))
      return;
    if (!posting) posting = clock::now();
    if (clock::now() - *posting < std::chrono::milliseconds(200)) return;
    typed_during_post = true;
    twice_ok();
  };
  run(shop::kSaleUri, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                  {sale_at("approved"), nullptr, 0, twice_ok},
                                                  {sale_at("check_signature"), nullptr, enter},
                                                  {shop::kStartMenu, nullptr, 0}}));
  paper.during_select = nullptr;
  EXPECT_TRUE(typed_during_post);
  EXPECT_EQ(posts_to("/vas/txn"), 1u);
  EXPECT_EQ(totals(), (Totals{1, 1234}));
}

// The second OK of a double OK on "Approved", pressed while the receipt
// prints and handed on by the windows only once the signature check is
// drawn, answers no screen: the check waits for its own key.
TEST_P(ShopKeysOnModels, AKeyPressedBeforeAScreenIsDrawnButHandedOnLateAnswersNone) {
  const int enter = raw_key(CVBR_KEY_ENTER);
  bool handed_late = false;
  const auto late_ok = [&] {
    ASSERT_FALSE(paper.lines.empty());
    sim_key_pressed(0, enter, paper.printed_at);
    handed_late = true;
  };
  run(shop::kSaleUri, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                  {sale_at("approved"), nullptr, enter},
                                                  {sale_at("check_signature"), nullptr, 0, late_ok},
                                                  {sale_at("check_signature"), nullptr, enter},
                                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_TRUE(handed_late);
  EXPECT_EQ(totals(), (Totals{1, 1234}));
}

INSTANTIATE_TEST_SUITE_P(Models, ShopKeysOnModels, ::testing::Values(8550, 5100));

}  // namespace
