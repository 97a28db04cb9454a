// Scroll arrows: their places by the model's table, the pictures they draw
// for the window's scroll state, touches, and a missing bitmap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/rnm/CScroller.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "tests/browser/rnm/layout_fixture.h"
#include "tests/support/power_cycle.h"
#include "tools/scrlgen/scrl_bitmaps.h"

using namespace zuk::rnm;

namespace {

// The tests build arrows with CScroller::ctor from bitmap files that SetUp writes below root_,
// then draw or touch them against a CTargetCanvas window. An arrow's place and size follow
// terminal_info.scrolls and the display resolution, so a test sets these globals before it builds
// the arrow. The window takes its size from the same resolution at the time window() is called.
// Drawing compares the window's scroll state with the arrow's direction and updates
// focus_info.enabled.
class ScrollerTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // These globals outlive a test, so their values are saved here and put back in TearDown;
    // otherwise one test's display size would reach the next.
    saved_scrolls_ = terminal_info.scrolls;
    saved_x_ = g_HmiDisplayResolutionX;
    saved_y_ = g_HmiDisplayResolutionY;
    std::filesystem::create_directories(root_ / "images");
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
      const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
      // The string is built from an iterator pair, so zero bytes in the bitmap are kept.
      write_host(root_ / "images" / std::string(bitmap.name), std::string(bytes.begin(), bytes.end()));
    }
  }
  void TearDown() override {
    terminal_info.scrolls = saved_scrolls_;
    g_HmiDisplayResolutionX = saved_x_;
    g_HmiDisplayResolutionY = saved_y_;
    LayoutTest::TearDown();
  }
  // A window over content that can scroll down (or not) and is at its top.
  std::unique_ptr<CTargetCanvas> window(bool more_below) {
    auto w = CTargetCanvas::ctor(static_cast<int16_t>(g_HmiDisplayResolutionX),
                                 static_cast<int16_t>(g_HmiDisplayResolutionY), 0);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(0, w->canvas_init());
    w->clear_canvas();
    // An end of content at 1000 lies below the window, so it can scroll down; an end at 10 fits
    // inside.
    w->set_eodns(static_cast<int16_t>(more_below ? 1000 : 10));
    return w;
  }
  scrl_config_set saved_scrolls_{};
  int32_t saved_x_ = 0;
  int32_t saved_y_ = 0;
};

TEST_F(ScrollerTest, PlacesByTheModelsTable) {
  struct Case {
    scrl_config_set set;
    int up_x, up_y, down_x, down_y, w, h;
  };
  g_HmiDisplayResolutionX = 128;
  g_HmiDisplayResolutionY = 64;
  // On a 128 x 64 display the down arrow of the first two sets covers x 112 to 122 and y 48 to 61.
  // The simple set puts its arrows at the right edge, one at the top and one at the bottom, where
  // 60 + 3 = 63 still fits.
  const Case cases[] = {
      {SCRL_CONFIG_COLOR, 100, 64 - 16, 112, 64 - 16, 11, 14},
      {SCRL_CONFIG_MONO, 100, 64 - 16, 112, 64 - 16, 11, 14},
      {SCRL_CONFIG_SIMPLE, 119, 1, 119, 64 - 4, 8, 3},
  };
  for (const Case& c : cases) {
    terminal_info.scrolls = c.set;
    auto up = CScroller::ctor(SCRL_UP);
    auto down = CScroller::ctor(SCRL_DOWN);
    ASSERT_NE(nullptr, up) << rnm_glob->err.rnm_errno;
    ASSERT_NE(nullptr, down);
    EXPECT_EQ(c.up_x, up->x) << int(c.set);
    EXPECT_EQ(c.up_y, up->y) << int(c.set);
    EXPECT_EQ(c.down_x, down->x) << int(c.set);
    EXPECT_EQ(c.down_y, down->y) << int(c.set);
    EXPECT_EQ(c.w, down->width) << int(c.set);
    EXPECT_EQ(c.h, down->height) << int(c.set);
    EXPECT_EQ(RNM_SCRL, up->focus_info.type);
    EXPECT_EQ(SCRL_DOWN, down->focus_info.focusElements.scrl);
    EXPECT_EQ(1, down->focus_info.transparent_focus);
  }
  // set_position counts from the window's edges.
  auto list_up = CScroller::ctor(SCRL_LIST_UP);
  ASSERT_NE(nullptr, list_up);
  CRect box;
  box.x = 10;
  box.y = 20;
  box.width = 50;
  box.height = 30;
  list_up->set_position(box);
  // The box ends at x 60 and the arrow starts 9 pixels before that, at 51. Its y is the box's top
  // edge.
  EXPECT_EQ(10 + 50 - 9, list_up->x);
  EXPECT_EQ(20, list_up->y);
}

TEST_F(ScrollerTest, PicturesFollowTheScrollState) {
  terminal_info.scrolls = SCRL_CONFIG_COLOR;
  auto down = CScroller::ctor(SCRL_DOWN);
  auto up = CScroller::ctor(SCRL_UP);
  ASSERT_NE(nullptr, down);
  // Both pixels lie in column 5, the middle of 11. The inactive picture is told from the active
  // one by not having ink in both.
  const auto ink_at_tip = [&](const CTargetCanvas& w) {
    // The active picture is filled: its centre column is ink half way down.
    return w.target.bm[(down->y + 7) * w.width + down->x + 5] == zuk::scrlgen::kInk8 &&
           w.target.bm[(down->y + 3) * w.width + down->x + 5] == zuk::scrlgen::kInk8;
  };
  {
    auto w = window(true);
    ASSERT_EQ(0, down->draw(COLOR_WHITE, *w));
    EXPECT_EQ(1, down->focus_info.enabled);
    EXPECT_TRUE(ink_at_tip(*w));
    ASSERT_EQ(0, up->draw(COLOR_WHITE, *w));
    EXPECT_EQ(0, up->focus_info.enabled);  // at the top: inactive
  }
  {
    // Everything fits: unpinned arrows draw nothing.
    auto w = window(false);
    ASSERT_EQ(0, down->draw(COLOR_WHITE, *w));
    EXPECT_EQ(0, down->focus_info.enabled);
    // draw returns 0 here too, so success does not mean that something was drawn; the pixel still
    // has its cleared value.
    EXPECT_EQ(255, w->target.bm[(down->y + 7) * w->width + down->x + 5]);
  }
  {
    // Locked: inactive picture, not enabled, though it could scroll.
    auto w = window(true);
    down->locked = 1;
    ASSERT_EQ(0, down->draw(COLOR_WHITE, *w));
    EXPECT_EQ(0, down->focus_info.enabled);
    EXPECT_FALSE(ink_at_tip(*w));
    // Row 13 is the last of the 14, and ink there proves that the inactive picture was drawn and
    // not skipped.
    EXPECT_EQ(zuk::scrlgen::kInk8, w->target.bm[(down->y + 13) * w->width + down->x + 5]);
  }
}

TEST_F(ScrollerTest, PinnedListArrowsDrawInactiveWhenAllFits) {
  auto list_down = CScroller::ctor(SCRL_LIST_DOWN);
  ASSERT_NE(nullptr, list_down);
  EXPECT_EQ(1, list_down->pinned);
  // Set after the arrow was built, so it only sizes the window made on the next line.
  g_HmiDisplayResolutionX = 240;
  auto w = window(false);
  list_down->x = 20;
  list_down->y = 20;
  ASSERT_EQ(0, list_down->draw(COLOR_WHITE, *w));
  EXPECT_EQ(0, list_down->focus_info.enabled);
  // The outline's bottom row (the arrow's top edge, pointing down) is drawn.
  EXPECT_EQ(COLOR_BLACK, w->target.bm[20 * w->width + 20]);
}

TEST_F(ScrollerTest, TouchesInsideOnly) {
  terminal_info.scrolls = SCRL_CONFIG_COLOR;
  auto down = CScroller::ctor(SCRL_DOWN);
  ASSERT_NE(nullptr, down);
  auto w = window(true);
  struct Case {
    focus_type type;
    coord x, y;
    bool hit;
  };
  // The right edge is exclusive: with a width of 11, offsets 0 to 10 hit and 11 misses. Key and
  // direction requests miss even at a place that a touch would hit.
  const Case cases[] = {
      {FOCUS_BY_COORD, down->x, down->y, true},
      {FOCUS_BY_COORD, down->x + down->width - 1, down->y + 1, true},
      {FOCUS_BY_COORD, down->x + down->width, down->y, false},
      {FOCUS_BY_KEY, down->x, down->y, false},
      {FOCUS_BY_DIR, down->x, down->y, false},
  };
  for (const Case& c : cases) {
    focus_param p;
    p.type = c.type;
    p.param.coord = {to16(c.x), to16(c.y)};
    rnm_focus_element* out = nullptr;
    // A miss is not an error. The return value is 0 either way, and only the out pointer tells
    // whether the arrow took the focus.
    ASSERT_EQ(0, down->set_focus(p, *w, &out));
    EXPECT_EQ(c.hit ? &down->focus_info : nullptr, out) << c.x;
  }
}

TEST_F(ScrollerTest, MissingBitmapKeepsThePlatformCode) {
  std::filesystem::remove(root_ / "images" / "scroll.bmp");
  terminal_info.scrolls = SCRL_CONFIG_COLOR;
  EXPECT_EQ(nullptr, CScroller::ctor(SCRL_UP));
  EXPECT_EQ(RNM_ERR_CANVAS, rnm_glob->err.rnm_errno);
  // The render manager's own code does not replace the platform's; both can be read after the
  // failure.
  EXPECT_NE(0, rnm_glob->err.u32_errcode);
  EXPECT_EQ(0, RnmCleanFiles());
}

TEST_F(ScrollerTest, TheBitmapIsReadOncePerPowerOn) {
  terminal_info.scrolls = SCRL_CONFIG_COLOR;
  testing::internal::CaptureStderr();
  // These checks do not abort the test, since leaving it here would keep stderr captured.
  EXPECT_NE(nullptr, CScroller::ctor(SCRL_UP));
  std::filesystem::remove(root_ / "images" / "scroll.bmp");
  EXPECT_NE(nullptr, CScroller::ctor(SCRL_DOWN));  // the file is not read again
  const std::string trace = testing::internal::GetCapturedStderr();
  const std::string line = "Bitmap loaded from c:/images/scroll.bmp";
  const std::size_t at = trace.find(line);
  EXPECT_NE(std::string::npos, at) << trace;
  // Searching again from one past the first match shows that the load was logged exactly once for
  // two arrows.
  EXPECT_EQ(std::string::npos, trace.find(line, at + 1));

  // The loaded bitmap does not outlive a power cycle, so the next arrow needs the file that was
  // removed above.
  zuk_test::power_cycle();
  terminal_info.scrolls = SCRL_CONFIG_COLOR;
  EXPECT_EQ(nullptr, CScroller::ctor(SCRL_UP));  // read again: it is gone now
}

}  // namespace
