// STOP while the gateway takes its time to answer a sale ends the wait:
// the submit fails as when the answer never came, and the connection-error
// screen is told that the sale was posted and its outcome is unknown: the
// shop says so and keeps the sale for the start page's notice.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/resources/shop_fixture.h"

namespace {

using shop::ShopTest;

// STOP is pressed once the gateway holds the post (its log shows it) and
// keeps its answer back.
TEST_F(ShopTest, StopWhileTheAnswerIsAwaitedEndsTheWait) {
  initialise_blank_terminal();
  gateway_.reset();
  restart_gateway({"--delay-post", "/vas/txn", "5000"});
  const int stop = raw_key(CVBR_KEY_STOP);
  bool pressed = false;
  paper.during_select = [&] {
    if (pressed || posts_to("/vas/txn") == 0) return;
    pressed = true;
    sim_key_pressed(0, stop);
  };
  std::int32_t pending = 0, noticed = 0;
  run(shop::kSaleUri,
      then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                  {sale_at("no_answer"), [&] { pending = shop_int("shop.pending_id"); }, 0}}));
  paper.during_select = nullptr;
  // The gateway, which still holds its answer back, again as it was.
  gateway_.reset();
  restart_gateway();
  run(shop::kStartUri, {{std::string(shop::kStartUri) + "#interrupted",
                         [&] { noticed = shop_int("shop.pending_id"); }, e2e::key('1')},
                        {shop::kStartMenu, nullptr, 0}});
  EXPECT_TRUE(pressed);
  EXPECT_EQ(text("err.code.high"), "-32404");  // sent, no answer
  EXPECT_EQ(text("err.code.low"), "-34568");   // STOP
  EXPECT_EQ(totals(), (Totals{}));
  // Kept for the start page's notice, since the gateway may hold it.
  EXPECT_GT(pending, 0);
  EXPECT_EQ(noticed, pending);
}

}  // namespace
