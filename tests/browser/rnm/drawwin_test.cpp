/*
 * Checks the window that objects draw through and that keeps the scroll state. Drawing calls take
 * canvas coordinates, are clipped to the window, and need a canvas set first. A movement runs in
 * steps: navigate fills the focus request and proposes next_scrl_pos, the focus search may set a
 * focus bound, and post_navigate turns these into par_y_offset using the content's height.
 * Embedded windows take their minimum offset from the parent, and overlapping windows draw last,
 * are asked for the focus first and scroll along.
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
using namespace zuk::rnm;  // the window's movements

using RnmDrawWin = RnmTest;

TEST_F(RnmDrawWin, ClipsToTheWindow) {
  TestCanvas canvas(30, 30, 8);
  auto win = CDrawWin::ctor(10, 10, 10, 10, 1);
  win->set_canvas(&canvas, 0);
  // Spans x 0 to 8 while the window starts at 10. Nothing is left after clipping, which counts as
  // success and not as an error.
  EXPECT_EQ(0, win->draw_rect(0, 12, 8, 4, COLOR_BLACK, nullptr));  // left of the window
  EXPECT_EQ(0, win->draw_rect(5, 5, 30, 30, COLOR_BLACK, nullptr));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      ASSERT_EQ(inside ? COLOR_BLACK : 255, canvas.at(x, y)) << x << "," << y;
    }
  }
}

TEST_F(RnmDrawWin, MapCanvasMovesTheSourceWithTheClip) {
  TestCanvas src(10, 1, 8);
  // Each source pixel holds 100 plus its column, so a canvas value tells which column was copied
  // there.
  for (int i = 0; i < 10; ++i) src.bm[i] = static_cast<uint8_t>(100 + i);
  TestCanvas canvas(20, 1, 8);
  auto win = CDrawWin::ctor(5, 0, 15, 1, 1);
  win->set_canvas(&canvas, 0);
  // The window starts at x 5, so the copy begins at source column 5 and canvas x 5 gets 105.
  // Without moving the source it would get 100. The source ends at column 9, so x 10 stays
  // untouched.
  EXPECT_EQ(0, win->map_canvas(&src, 10, 1, 0, 0, 255));  // 5 pixels left of the window
  EXPECT_EQ(255, canvas.at(4, 0));
  EXPECT_EQ(105, canvas.at(5, 0));
  EXPECT_EQ(109, canvas.at(9, 0));
  EXPECT_EQ(255, canvas.at(10, 0));
}

TEST_F(RnmDrawWin, NoCanvasIsARuntimeError) {
  auto win = CDrawWin::ctor(0, 0, 10, 10, 1);
  EXPECT_EQ(RNM_ERR_RUNTIME, win->draw_rect(0, 0, 5, 5, COLOR_BLACK, nullptr));
  EXPECT_EQ(RNM_ERR_RUNTIME, win->draw_hor_line(0, 0, 5, 1, borderSolid, COLOR_BLACK));
  EXPECT_EQ(RNM_ERR_RUNTIME, win->draw_vert_line(0, 0, 5, 1, borderSolid, COLOR_BLACK));
  EXPECT_EQ(RNM_ERR_RUNTIME, win->render_frame(0, 0, 5, 5, 1, borderSolid, COLOR_BLACK));
  EXPECT_EQ(RNM_ERR_RUNTIME, win->render_3d_frame(0, 0, 5, 5, COLOR_BLACK, COLOR_WHITE));
  EXPECT_EQ(RNM_ERR_RUNTIME, win->crop_n_draw_frame(0, 0, 5, 5, 1, borderSolid, COLOR_BLACK));
  // The source is null as well, and the answer is still the same error code.
  EXPECT_EQ(RNM_ERR_RUNTIME, win->map_canvas(nullptr, 5, 5, 0, 0, 255));
}

TEST_F(RnmDrawWin, Frame3dColoursItsSides) {
  TestCanvas canvas(6, 6, 8);
  auto win = CDrawWin::ctor(0, 0, 6, 6, 1);
  win->set_canvas(&canvas, 0);
  // The first colour takes the top and left sides with both corners they share with the other two.
  // The second colour starts at row 1 on the right side and owns the bottom right corner.
  EXPECT_EQ(0, win->render_3d_frame(0, 0, 6, 6, 10, 20));
  EXPECT_EQ(10, canvas.at(0, 0));
  EXPECT_EQ(10, canvas.at(5, 0));
  EXPECT_EQ(10, canvas.at(0, 5));
  EXPECT_EQ(20, canvas.at(5, 5));
  EXPECT_EQ(20, canvas.at(5, 1));
  EXPECT_EQ(255, canvas.at(2, 2));
}

TEST_F(RnmDrawWin, PageStepsAtTheEnds) {
  auto win = CDrawWin::ctor(0, 0, 100, 60, 1);
  focus_param p;
  // At the end of the content a page down turns into a plain line down: the returned direction
  // changes and no scrolling is proposed. At offset 0 a page up turns into a line up in the same
  // way.
  win->eodns_ = 1;
  EXPECT_EQ(WIN_DOWN, win->navigate(WIN_PG_DOWN, p, 0));
  EXPECT_EQ(0, win->next_scrl_pos);
  EXPECT_EQ(NEXT_IN_FOCUS, p.param.dir.dir);
  win->eodns_ = 0;
  EXPECT_EQ(WIN_UP, win->navigate(WIN_PG_UP, p, 0));
  EXPECT_EQ(0, win->next_scrl_pos);
  EXPECT_EQ(PREV_IN_FOCUS, p.param.dir.dir);

  EXPECT_EQ(WIN_PG_DOWN, win->navigate(WIN_PG_DOWN, p, 0));
  // A page is the window's height less 13, here 47, so 13 rows stay in view from one page to the
  // next.
  EXPECT_EQ(60 - 13, win->next_scrl_pos);
  EXPECT_EQ(1, p.param.dir.lock_focus);
  // The test sets the offset itself, because navigate only proposes a position. Going up from 100
  // proposes 53.
  win->par_y_offset = 100;
  EXPECT_EQ(WIN_PG_UP, win->navigate(WIN_PG_UP, p, 0));
  EXPECT_EQ(100 - (60 - 13), win->next_scrl_pos);
  EXPECT_EQ(1, win->reverse_bypass);
  EXPECT_EQ(WIN_PG_UP, win->navigate(WIN_PG_UP, p, 1));  // no scrolling asked
  // With the last argument at 1 the proposal goes back to the current offset, replacing the 53
  // left by the call before.
  EXPECT_EQ(100, win->next_scrl_pos);
}

TEST_F(RnmDrawWin, NavigationRequests) {
  auto win = CDrawWin::ctor(0, 0, 100, 60, 1);
  struct Case {
    nav_dir dir;
    focus_type type;
    int8_t key;
  };
  const Case cases[] = {{WIN_REFRESH, FOCUS_DONT_CHANGE, 0}, {WIN_ENTER, FOCUS_ENTER, 0},
                        {WIN_NUMKEY, FOCUS_BY_KEY, -1},      {WIN_CLEAR, FOCUS_BY_KEY, -2},
                        {WIN_SUBMIT, FOCUS_SUBMIT, 0},       {WIN_CANCEL, FOCUS_CANCEL, 0}};
  for (const Case& c : cases) {
    // A new request per case, so the type checked comes from this one call.
    focus_param p;
    EXPECT_EQ(c.dir, win->navigate(c.dir, p, 0));
    EXPECT_EQ(c.type, p.type) << c.dir;
    if (c.type == FOCUS_BY_KEY) {
      EXPECT_EQ(c.key, p.param.key);
    }
  }
  focus_param p;
  win->navigate(WIN_PREV_FOCUS, p, 0);
  EXPECT_EQ(1, p.param.dir.goto_focus);
  EXPECT_EQ(PREV_IN_FOCUS, p.param.dir.dir);
  EXPECT_EQ(WIN_NO_FOCUS_BOUND, win->focus_bound);
}

TEST_F(RnmDrawWin, PostNavigateKeepsTheMinimumOffset) {
  focus_param p;
  auto root = CDrawWin::ctor(0, 0, 100, 60, 1);
  root->navigate(WIN_UP, p, 0);
  // A position above the content's start is held at 0.
  root->next_scrl_pos = -30;
  root->post_navigate(500, p);
  EXPECT_EQ(0, root->par_y_offset);

  auto parent = CDrawWin::ctor(0, 0, 100, 60, 1);
  parent->par_y_offset = 40;
  auto embedded = CDrawWin::ctor(0, 0, 100, 30, 0);
  // Embedding takes the parent's offset of 40 as this window's minimum. The proposed 10 lies below
  // that, so post_navigate settles on 40 and the window reports that it is at its upper end.
  embedded->emb_win(*parent, 0, 0);
  EXPECT_EQ(40, embedded->prev_offset);
  embedded->navigate(WIN_UP, p, 0);
  embedded->next_scrl_pos = 10;
  embedded->post_navigate(500, p);
  EXPECT_EQ(40, embedded->par_y_offset);
  EXPECT_EQ(0, embedded->int_offset_d);
  EXPECT_EQ(1, embedded->eoups());
}

TEST_F(RnmDrawWin, FocusBounds) {
  auto win = CDrawWin::ctor(0, 0, 100, 60, 1);
  focus_param p;
  win->navigate(WIN_DOWN, p, 0);
  zuk::rnm::CRect below;
  below.y = 70;
  below.height = 20;
  win->set_focus_bound(below, 1);  // hard: its bottom line
  EXPECT_EQ(90, win->focus_bound);
  // The hard bound is 70 + 20 = 90, and 90 less the window height of 60 gives offset 30. The
  // content height of 500 is large enough not to interfere.
  win->post_navigate(500, p);
  EXPECT_EQ(30, win->par_y_offset);  // the bound is the window's bottom line

  // A soft bound only while none is set.
  win->init_focus_bound();
  zuk::rnm::CRect crossing;
  crossing.y = 80;
  crossing.height = 20;  // crosses the bottom at offset 30 (window 30..90)
  win->set_focus_bound(crossing, 0);
  EXPECT_EQ(100, win->focus_bound);
  zuk::rnm::CRect other;
  // Rows 25 to 35 cross the window's top at 30, but the bound of 100 is already set and stays.
  other.y = 25;
  other.height = 10;
  win->set_focus_bound(other, 0);
  EXPECT_EQ(100, win->focus_bound);
}

TEST_F(RnmDrawWin, EndOfContentSetsEodns) {
  auto win = CDrawWin::ctor(0, 0, 100, 60, 1);
  focus_param p;
  win->navigate(WIN_DOWN, p, 0);
  // After a step of 13 the window reaches row 73, past the content's 50, which marks the end. The
  // offset stays at 13, and the next step down proposes 13 again instead of 26.
  win->post_navigate(50, p);
  EXPECT_EQ(1, win->eodns());
  EXPECT_EQ(13, win->par_y_offset);
  win->navigate(WIN_DOWN, p, 0);  // at the end: no step
  EXPECT_EQ(13, win->next_scrl_pos);
}

// An object that answers focus by touch and paints its rectangle.
class Painted : public CDrawable {
 public:
  Painted(int16_t px, int16_t py, Color c) : colour(c) {
    x = px;
    y = py;
    width = height = 2;
  }
  int draw(Color, CDrawWin& win) override {
    order.push_back(colour);
    return fill(colour, win);
  }
  int set_focus(focus_param& p, CDrawWin& win, rnm_focus_element** out) override {
    asked.push_back(colour);
    return shared_set_focus(p, win, nullptr, info, 0, out);
  }
  Color colour;
  rnm_focus_element info;
  // Shared by all instances, so the lists record the order between objects. They outlive a test,
  // which is why the user clears them first.
  static inline std::vector<Color> order;
  static inline std::vector<Color> asked;
};

TEST_F(RnmDrawWin, OverlappingWindows) {
  Painted::order.clear();
  Painted::asked.clear();
  TestCanvas canvas(10, 10, 8);
  auto win = CDrawWin::ctor(0, 0, 10, 10, 1);
  win->set_canvas(&canvas, 0);
  Painted main_obj(0, 0, 10);
  Painted popup(0, 0, 20);
  // The window's entry points at this local object and not at a copy, so popup must exist for as
  // long as it is listed.
  ASSERT_EQ(0, win->add_overlapping(&popup));
  ASSERT_EQ(1u, win->overlapping.size());
  EXPECT_EQ(&popup, win->overlapping[0]->obj);

  EXPECT_EQ(0, win->draw(&main_obj, nullptr));
  EXPECT_EQ((std::vector<Color>{10, 20}), Painted::order);
  EXPECT_EQ(20, canvas.at(0, 0));  // drawn over the root object
  EXPECT_EQ(COLOR_WHITE, canvas.at(5, 5));

  focus_param p;
  p.type = FOCUS_BY_COORD;
  // The point (1, 1) lies in both 2 x 2 objects. The popup takes the touch, and the root object is
  // not even asked.
  p.param.coord = {1, 1};
  rnm_focus_element* out = nullptr;
  EXPECT_EQ(0, win->set_focus(&main_obj, p, 0, &out));
  EXPECT_EQ(&popup.info, out);
  EXPECT_EQ((std::vector<Color>{20}), Painted::asked);

  // Scrolling moves the overlapping window with the main one.
  win->focus_bound = WIN_NO_FOCUS_BOUND;
  win->next_scrl_pos = 7;
  focus_param down;
  win->post_navigate(500, down);
  EXPECT_EQ(7, win->overlapping[0]->par_y_offset);

  win->remove_overlapping(&popup);
  EXPECT_TRUE(win->overlapping.empty());
}

}  // namespace
