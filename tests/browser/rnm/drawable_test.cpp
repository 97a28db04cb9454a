/*
 * Exercises drawables without loading a page: the tests place them by hand, pass them to a window,
 * and look at canvas pixels, returned widths or the focus element handed back. Focusable stands in
 * for an input. It sends focus requests to the shared rule with flags chosen per test and counts
 * its selections. The group tests put such objects in a child list and check how widths combine
 * and how the focus passes from one child to the next. Focus results depend on the window's scroll
 * state, so the tests set offsets and clear the focus bound before asking.
 */
#include <gtest/gtest.h>

#include <memory>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/rnm_fixture.h"

namespace {

using zuk::rnm::CDrawable;
using zuk::rnm::CDrawWin;
using zuk::rnm::CRect;

// A focusable element with the shared rule, as inputs use it.
class Focusable : public CDrawable {
 public:
  Focusable(int16_t fx, int16_t fy, int16_t w, int16_t h, int rule_flags) : flags(rule_flags) {
    x = fx;
    y = fy;
    width = w;
    height = h;
  }
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out) override {
    return shared_set_focus(param, win, nullptr, info, flags, out);
  }
  // Counts calls, so a test can tell a focus that was kept from one that was taken again.
  int select() override {
    ++selects;
    return 0;
  }
  // The minimum is a fixed 10 whatever the width, so a group's minimum and maximum come from
  // different numbers and cannot be confused.
  int min_max_width(::min_max_width& mmw) override {
    mmw.min_width = 10;
    mmw.max_width = static_cast<uint16_t>(width);
    return 0;
  }
  // Returns 7 because the base class's draw returns 0; the value shows which of the two ran.
  int draw(Color, CDrawWin&) override { return 7; }
  rnm_focus_element info;
  int flags;
  int selects = 0;
};

using RnmDrawable = RnmTest;

TEST_F(RnmDrawable, BasePointerReachesTheMostDerived) {
  Focusable f(0, 0, 1, 1, 0);
  CDrawable& as_drawable = f;
  CRect& as_rect = f;
  auto win = CDrawWin::ctor(0, 0, 10, 10, 1);
  EXPECT_EQ(7, as_drawable.draw(COLOR_WHITE, *win));
  // The right edge is x + width, here 0 + 1, and lies just outside the rectangle.
  EXPECT_EQ(1, as_rect.get_right());
  CDrawable plain;
  // A fresh drawable has -1 as position and width, but its global position already starts at 0.
  EXPECT_EQ(-1, plain.x);
  EXPECT_EQ(-1, plain.width);
  EXPECT_EQ(0, plain.x_glob);
  EXPECT_EQ(0, plain.draw(COLOR_WHITE, *win));  // an empty slot does nothing
}

TEST_F(RnmDrawable, FillOfAnEmptyRectangleDrawsNothing) {
  TestCanvas canvas(20, 20, 8);
  auto win = CDrawWin::ctor(0, 0, 20, 20, 1);
  win->set_canvas(&canvas, 0);
  // One case has no width and the other no height; either is enough for fill to return 0 and leave
  // pixel (2, 2) at 255.
  for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
    auto rect = CRect::ctor2(2, 2, static_cast<int16_t>(w), static_cast<int16_t>(h));
    EXPECT_EQ(0, rect->fill(COLOR_BLACK, *win));
  }
  EXPECT_EQ(255, canvas.at(2, 2));
  // Four columns from x 2 end at 5, and five rows from window y 2 end at 6. So (5, 6) is the last
  // pixel painted, and (6, 6) and (5, 7) lie just past the edges.
  auto rect = CRect::ctor2(2, 3, 4, 5);
  win->par_y_offset = 1;  // content y 3 is window y 2
  EXPECT_EQ(0, rect->fill(COLOR_BLACK, *win));
  EXPECT_EQ(COLOR_BLACK, canvas.at(2, 2));
  EXPECT_EQ(COLOR_BLACK, canvas.at(5, 6));
  EXPECT_EQ(255, canvas.at(6, 6));
  EXPECT_EQ(255, canvas.at(5, 7));
}

TEST_F(RnmDrawable, TouchOnTheRightEdgeMisses) {
  Focusable f(10, 10, 5, 5, 1);
  auto win = CDrawWin::ctor(0, 0, 50, 50, 1);
  struct Case {
    int16_t tx, ty;
    bool hit;
  };
  // With x 10 and width 5 the element covers 10 to 14, so 14 hits and 15 misses; the same holds
  // for y. A miss still returns 0, and the result shows in the out pointer alone.
  for (const Case c : {Case{10, 10, true}, Case{14, 14, true}, Case{15, 12, false}, Case{12, 15, false}}) {
    focus_param p;
    p.type = FOCUS_BY_COORD;
    p.param.coord = {c.tx, c.ty};
    rnm_focus_element* out = nullptr;
    EXPECT_EQ(0, f.set_focus(p, *win, &out));
    EXPECT_EQ(c.hit, out == &f.info) << c.tx << "," << c.ty;
  }
}

TEST_F(RnmDrawable, NegativeLocalPositionAddsNothing) {
  CDrawable d;
  d.x = -4;
  d.y = 6;
  // A negative local coordinate counts as 0: x stays at the parent's 100 instead of 96, while y
  // becomes 200 + 6.
  d.update_global_pos(100, 200);
  EXPECT_EQ(100, d.x_glob);
  EXPECT_EQ(206, d.y_glob);
}

TEST_F(RnmDrawable, EmptyChildListGivesNoFocusAndNoWidth) {
  zuk::rnm::drawable_list none;
  CDrawable* focused = nullptr;
  auto win = CDrawWin::ctor(0, 0, 50, 50, 1);
  focus_param p;
  rnm_focus_element stale;
  // Starts at a real element, so the null afterwards proves that the group clears the result even
  // when it has no children to ask.
  rnm_focus_element* out = &stale;
  EXPECT_EQ(0, zuk::rnm::group_set_focus(focused, none, p, *win, &out));
  EXPECT_EQ(nullptr, out);
  ::min_max_width mmw{5, 5, 1, 1};
  EXPECT_EQ(0, zuk::rnm::group_min_max_width(none, mmw));
  EXPECT_EQ(0, mmw.min_width);
  EXPECT_EQ(0, mmw.max_width);
}

TEST_F(RnmDrawable, GroupWidthIsTheLongestLine) {
  zuk::rnm::drawable_list kids;
  // The children stand on one line, so their maxima add up: 20 + 30 + 40 = 90. The minimum is the
  // largest single minimum, 10, and not the sum of 30.
  for (const int16_t w : {20, 30, 40}) kids.push_back(std::make_unique<Focusable>(0, 0, w, 5, 0));
  ::min_max_width mmw;
  EXPECT_EQ(0, zuk::rnm::group_min_max_width(kids, mmw));
  EXPECT_EQ(10, mmw.min_width);
  EXPECT_EQ(90, mmw.max_width);
}

TEST_F(RnmDrawable, InlineWidthByDeclaredWidth) {
  CRect rect;
  // Shows up in the 0xFFFF row alone, where 77 replaces the content's maximum of 200.
  rect.width = 77;
  struct Case {
    uint16_t width, min_min, max_max, min, max;
  };
  // In 0x4032 the low part 0x32 is 50, and 30 * 100 / 50 gives the minimum of 60. At 0 % that
  // quotient does not exist, and the minimum is 0. 0x0019 is 25 and fixes both ends, whatever the
  // content needs.
  const Case cases[] = {
      {0x4032, 30, 200, 60, 200},  // 50 %: the content needs 60 for its 30
      {0x4000, 30, 200, 0, 200},   // 0 %
      {0xFFFF, 30, 200, 30, 77},   // not given
      {0x0019, 30, 200, 25, 25},   // pixels
      {0x8019, 30, 200, 0, 0},     // another kind
  };
  for (const Case& c : cases) {
    ::min_max_width mmw{1, 1, 1, 1};
    zuk::rnm::inline_min_max_width(c.width, rect, c.min_min, c.max_max, mmw);
    EXPECT_EQ(c.min, mmw.min_width) << std::hex << c.width;
    EXPECT_EQ(c.max, mmw.max_width) << std::hex << c.width;
    // It was set to 1 above, so the function has to clear it itself.
    EXPECT_EQ(0, mmw.br_before);
  }
}

TEST_F(RnmDrawable, FocusedAndLockedKeepsTheFocus) {
  Focusable f(0, 20, 10, 10, 3);
  f.info.focused = 1;
  auto win = CDrawWin::ctor(0, 0, 50, 50, 1);
  win->init_focus_bound();
  focus_param p;
  p.param.dir.lock_focus = 1;
  rnm_focus_element* out = nullptr;
  EXPECT_EQ(0, f.set_focus(p, *win, &out));
  EXPECT_EQ(&f.info, out);
  EXPECT_EQ(0, f.selects);  // kept, not selected again

  // Scrolled away, a locked focus is lost.
  win->par_y_offset = 100;
  // The element covers rows 20 to 30 and the window now starts at row 100. The out pointer still
  // holds the element from the first call, so the null shows that it was overwritten.
  win->next_scrl_pos = 100;
  EXPECT_EQ(0, f.set_focus(p, *win, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(RnmDrawable, FocusedElementHandsTheFocusOnUnlessAMoveScrollsThroughIt) {
  // A 50-pixel window; the move is a plain line step, a page step (lock)
  // or a step to the next element (goto).
  struct Case {
    const char* what;
    int16_t y, h, offset;
    focus_direction dir;
    uint8_t lock, go;
    bool kept;
  };
  // The window covers offset to offset + 50. An element at 40 with height 20 ends at 60, so 10
  // rows are still hidden below and a step down keeps the focus. At 20 with offset 30, 10 rows are
  // hidden above and a step up keeps it. Moving away from the hidden part, or asking for the next
  // element, gives the focus up.
  const Case cases[] = {
      {"whole, down", 20, 10, 0, NEXT_IN_FOCUS, 0, 0, false},
      {"whole, up", 20, 10, 0, PREV_IN_FOCUS, 0, 0, false},
      {"whole, next", 20, 10, 0, NEXT_IN_FOCUS, 0, 1, false},
      {"whole, page down", 20, 10, 0, NEXT_IN_FOCUS, 1, 0, true},
      {"past the bottom, down", 40, 20, 0, NEXT_IN_FOCUS, 0, 0, true},
      {"past the bottom, up", 40, 20, 0, PREV_IN_FOCUS, 0, 0, false},
      {"past the bottom, next", 40, 20, 0, NEXT_IN_FOCUS, 0, 1, false},
      {"past the top, up", 20, 20, 30, PREV_IN_FOCUS, 0, 0, true},
      {"past the top, down", 20, 20, 30, NEXT_IN_FOCUS, 0, 0, false},
      {"scrolled away, down", 0, 10, 100, NEXT_IN_FOCUS, 0, 0, false},
  };
  for (const Case& c : cases) {
    Focusable f(0, c.y, 10, c.h, 1);
    f.info.focused = 1;
    auto win = CDrawWin::ctor(0, 0, 50, 50, 1);
    win->par_y_offset = win->next_scrl_pos = c.offset;
    win->init_focus_bound();
    focus_param p;
    p.param.dir = {c.dir, c.lock, c.go, 0};
    rnm_focus_element* out = nullptr;
    EXPECT_EQ(0, f.set_focus(p, *win, &out)) << c.what;
    EXPECT_EQ(c.kept ? &f.info : nullptr, out) << c.what;
    // Neither keeping nor declining the focus selects the element again.
    EXPECT_EQ(0, f.selects) << c.what;
    // Scrolling through it needs no focus bound: the line step applies.
    EXPECT_EQ(zuk::rnm::WIN_NO_FOCUS_BOUND, win->focus_bound) << c.what;
  }
}

TEST_F(RnmDrawable, GroupMovesTheFocusForward) {
  zuk::rnm::drawable_list kids;
  for (const int16_t y : {0, 15, 30}) kids.push_back(std::make_unique<Focusable>(0, y, 10, 10, 1));
  auto win = CDrawWin::ctor(0, 0, 50, 50, 1);
  // The group updates this pointer by reference along with the out element; null means that no
  // child has the focus yet.
  CDrawable* focused = nullptr;
  focus_param p;
  win->navigate(zuk::rnm::WIN_NEXT_FOCUS, p, 0);
  rnm_focus_element* out = nullptr;
  EXPECT_EQ(0, zuk::rnm::group_set_focus(focused, kids, p, *win, &out));
  auto* first = static_cast<Focusable*>(kids[0].get());
  EXPECT_EQ(&first->info, out);
  EXPECT_EQ(first, focused);

  // The focused child is asked first: it declines, so the next one takes it.
  first->info.focused = 1;
  // Clearing both turns the request into a plain line step, still in the forward direction set by
  // navigate.
  p.param.dir.goto_focus = 0;
  p.param.dir.lock_focus = 0;
  // The first child covers rows 0 to 10, above offset 12, while the second, at 15 to 25, lies
  // inside the window.
  win->par_y_offset = 12;  // the first is cut at the window's top: it is no longer kept
  EXPECT_EQ(0, zuk::rnm::group_set_focus(focused, kids, p, *win, &out));
  EXPECT_EQ(&static_cast<Focusable*>(kids[1].get())->info, out);
  EXPECT_EQ(kids[1].get(), focused);
}

}  // namespace
