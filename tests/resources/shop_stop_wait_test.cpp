// STOP while the gateway takes its time to answer a sale ends the wait:
// the submit fails as when the answer never came, and the connection-error
// screen is told that the sale was posted and its outcome is unknown.
#include <gtest/gtest.h>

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
  run(shop::kSaleUri, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                  {sale_at("no_connection"), nullptr, 0}}));
  paper.during_select = nullptr;
  EXPECT_TRUE(pressed);
  EXPECT_EQ(text("err.code.high"), "-32404");  // sent, no answer
  EXPECT_EQ(text("err.code.low"), "-34568");   // STOP
  EXPECT_EQ(totals(), (Totals{}));
}

}  // namespace
