// A screen's navigation over a stand-in root block: the first rendering,
// the scroll position of short content and the focus moving between
// elements.
#include <gtest/gtest.h>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CScreen.h"
#include "tests/browser/rnm/rnm_fixture.h"

using namespace zuk::rnm;

namespace {

// A root block laid out at a fixed height that hands out a chosen focus.
class StandInBlock : public CBlock {
 public:
  int position(coord, coord, coord) override {
    ++positioned;
    height = content_height;
    return content_height;
  }
  int set_focus(focus_param&, CDrawWin&, rnm_focus_element** out_focus) override {
    *out_focus = next_focus;
    return 0;
  }
  int positioned = 0;
  int16_t content_height = 10;
  rnm_focus_element* next_focus = nullptr;
};

// A focusable element counting its selection toggles.
class Element : public CDrawable {
 public:
  Element() {
    focus.ptr = this;
    x_glob = y_glob = 0;
    width = height = 5;
  }
  int select() override { return ++toggled; }
  int toggled = 0;
  rnm_focus_element focus;
};

class ScreenNavTest : public RnmTest {
 protected:
  void SetUp() override {
    RnmTest::SetUp();
    screen.own_targ = CTargetCanvas::ctor(40, 30, 0);
    ASSERT_NE(nullptr, screen.own_targ);
    screen.targ = screen.own_targ.get();
    screen.display_on_off = 0;
    auto b = std::make_unique<StandInBlock>();
    block = b.get();
    screen.block = std::move(b);
  }
  rnm_focus_element* nav(nav_dir dir) {
    rnm_focus_element* out = nullptr;
    EXPECT_EQ(0, screen.navigate(dir, nullptr, &out));
    return out;
  }

  CScreen screen;
  StandInBlock* block = nullptr;
};

TEST_F(ScreenNavTest, FirstRenderingLaysOutOnce) {
  (void)nav(WIN_INIT);
  EXPECT_EQ(1, block->positioned);
  EXPECT_EQ(10, screen.bottom);
  (void)nav(WIN_REFRESH);
  (void)nav(WIN_DOWN);
  EXPECT_EQ(1, block->positioned);
}

TEST_F(ScreenNavTest, ShortContentKeepsTheScrollAtTheTop) {
  (void)nav(WIN_INIT);
  (void)nav(WIN_DOWN);
  EXPECT_EQ(0, screen.targ->par_y_offset);
  EXPECT_EQ(1, screen.targ->eodns());
}

TEST_F(ScreenNavTest, FocusMovesAndStaysOnAVisibleElement) {
  Element a;
  Element b;
  block->next_focus = &a.focus;
  EXPECT_EQ(&a.focus, nav(WIN_INIT));
  EXPECT_EQ(0, a.toggled);
  block->next_focus = &b.focus;
  EXPECT_EQ(&b.focus, nav(WIN_DOWN));
  EXPECT_EQ(1, a.toggled);
  // Nothing new to focus: the visible element keeps it.
  block->next_focus = nullptr;
  EXPECT_EQ(&b.focus, nav(WIN_DOWN));
  EXPECT_EQ(0, b.toggled);
  // Out of sight it loses it.
  b.y_glob = 200;
  EXPECT_EQ(nullptr, nav(WIN_DOWN));
  EXPECT_EQ(1, b.toggled);
}

TEST_F(ScreenNavTest, FocusOnAGivenElement) {
  Element a;
  (void)nav(WIN_INIT);
  rnm_focus_element* out = nullptr;
  EXPECT_EQ(0, screen.navigate(WIN_REFRESH, &a.focus, &out));
  EXPECT_EQ(&a.focus, out);
}

TEST_F(ScreenNavTest, WithoutRootBlockNothingHappens) {
  screen.block.reset();
  Element a;
  rnm_focus_element* out = &a.focus;
  EXPECT_EQ(0, screen.navigate(WIN_INIT, nullptr, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, screen.touch_lookup(1, 1, &out));
  EXPECT_EQ(1, screen.is_empty());
}

}  // namespace
