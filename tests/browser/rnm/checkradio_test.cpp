// Check boxes and radio buttons: the state read from the variable, the
// fast key, the icons and the check-box group's reset.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/rnm/CCheckRadio.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_icons.h"
#include "tests/browser/rnm/widget_fixture.h"

using namespace zuk::rnm;

namespace {

// Lays out records of check boxes and radio buttons and examines the CCheckRadio objects that
// result: their state, focus, icon and drawn pixels. Most tests go through box(), which lays out a
// block with a single input bound to "v"; the object then reads that variable when asked for its
// state. The reset test relies on layout itself to fill rnm_glob->cb_vars, and on the destruction
// of the block to empty the group again.
class CheckRadioTest : public WidgetTest {
 protected:
  // A block with one box of `type` bound to "v".
  CCheckRadio* box(InputType type, const char* value, uint8_t fastkey = 0) {
    WidgetRecords r;
    r.block().input(type, "v", value, fastkey).end();
    // block_ owns the laid-out objects, so the pointer returned here is good only until block_ is
    // replaced, which the next call of box() does.
    block_ = lay_out(r);
    if (!block_) return nullptr;
    return dynamic_cast<CCheckRadio*>(block_->items.at(0).get());
  }
};

TEST_F(CheckRadioTest, StateComesFromTheVariable) {
  struct Case {
    InputType type;
    const char* value;
    const char* var;
    int checked;
  };
  // A check box looks for its value as a whole item between semicolons: "1" is found in "2;1" but
  // not in "12" or "21;13". Without a value it looks for an empty item, which "a;;b" has and "a;b"
  // has not. A radio button compares the whole variable, so "card" does not match "card;x".
  const Case cases[] = {
      {INP_CHECKBOX, "1", "2;1", 1},     {INP_CHECKBOX, "1", "12", 0},     {INP_CHECKBOX, "1", "1;2", 1},
      {INP_CHECKBOX, "1", "21;13", 0},   {INP_CHECKBOX, "1", "", 0},       {INP_CHECKBOX, nullptr, "a;;b", 1},
      {INP_CHECKBOX, nullptr, "", 1},    {INP_CHECKBOX, nullptr, ";a", 1}, {INP_CHECKBOX, nullptr, "a;", 1},
      {INP_CHECKBOX, nullptr, "a;b", 0}, {INP_CHECKBOX, "", "", 0},        {INP_RADIO, nullptr, "", 1},
      {INP_RADIO, nullptr, "x", 0},      {INP_RADIO, "card", "card", 1},   {INP_RADIO, "card", "card;x", 0},
  };
  declare("v", "");
  for (const Case& c : cases) {
    ASSERT_GE(VarlibWrite(scope, "v", c.var), 0);
    CCheckRadio* b = box(c.type, c.value);
    ASSERT_NE(nullptr, b) << rnm_glob->err.rnm_errno;
    EXPECT_EQ(c.checked, b->checked()) << c.type << " " << (c.value ? c.value : "(none)") << " in " << c.var;
    EXPECT_EQ(ICON_WIDTH, b->width);
    EXPECT_EQ(ICON_HEIGHT, b->height);
  }
}

TEST_F(CheckRadioTest, CheckBoxNeedsAStringVariable) {
  declare_int("v", 1);
  // The type is checked during layout, so the failure shows as a null block rather than as a state
  // read later.
  EXPECT_EQ(nullptr, box(INP_CHECKBOX, "1"));
  EXPECT_EQ(RNM_ERR_CHECKBOX_VAR_TYPE, rnm_glob->err.rnm_errno);
  // A radio button may show any variable.
  EXPECT_NE(nullptr, box(INP_RADIO, "1"));
}

TEST_F(CheckRadioTest, MissingVariableIsAStoreErrorWhenRead) {
  CCheckRadio* b = box(INP_RADIO, "1");
  ASSERT_NE(nullptr, b);
  // checked() returns the error code through the same int as 0 and 1, so a caller that tests it
  // for non-zero would take an error for a checked box.
  EXPECT_EQ(RNM_ERR_VARLIB, b->checked());
}

TEST_F(CheckRadioTest, FastKeyFocusesTheBoxAndNoOtherKeyDoes) {
  declare("v", "");
  CCheckRadio* b = box(INP_CHECKBOX, "a", 53);
  ASSERT_NE(nullptr, b);
  CDrawWin& w = window();
  rnm_focus_element* got = nullptr;
  focus_param other = key(54);
  // The return value is 0 for a key that matches and for one that doesn't; only the out pointer
  // tells them apart.
  EXPECT_EQ(0, b->set_focus(other, w, &got));
  EXPECT_EQ(nullptr, got);
  EXPECT_EQ(0, b->base->focus_info.focused);
  focus_param fast = key(53);
  EXPECT_EQ(0, b->set_focus(fast, w, &got));
  EXPECT_EQ(&b->base->focus_info, got);
  EXPECT_EQ(1, b->base->focus_info.focused);
  // The focus element points back to its widget, so whoever holds the element can reach the
  // object.
  EXPECT_EQ(b, got->ptr);
  EXPECT_EQ(INP_CHECKBOX, got->focusElements.input.type);
}

TEST_F(CheckRadioTest, InAnAnchorATouchOnTheBoxHitsIt) {
  declare("v", "");
  WidgetRecords r;
  r.input(INP_CHECKBOX, "v", "a");
  CLoader& loader = read(r.body());
  // The object is built straight from the loader, without a block around it, so the test itself
  // takes the record type first and then calls ctor, position and finalize in that order. The
  // touches below use the x and y this leaves in the object.
  ASSERT_EQ(LDR_CHECKRADIO, loader.get_next_obj_type());
  auto posr = CPositioner::ctor();
  posr->reset(0, 0, 100);
  auto b = CCheckRadio::ctor(posr.get(), 1);
  ASSERT_NE(nullptr, b) << rnm_glob->err.rnm_errno;
  ASSERT_LT(0, b->position(0, 0, 100));
  ASSERT_LE(0, posr->finalize());
  CDrawWin& w = window();
  rnm_focus_element* got = nullptr;
  focus_param on = touch(static_cast<int16_t>(b->x + 3), static_cast<int16_t>(b->y + 3));
  EXPECT_EQ(0, b->set_focus(on, w, &got));
  EXPECT_EQ(&b->base->focus_info, got);
  focus_param off = touch(static_cast<int16_t>(b->x + 20), static_cast<int16_t>(b->y + 3));
  // got still holds the element from the hit before, so a miss has to write null and not merely
  // leave the pointer alone.
  EXPECT_EQ(0, b->set_focus(off, w, &got));
  EXPECT_EQ(nullptr, got);
}

TEST_F(CheckRadioTest, IconIsCheckedPlusTwiceFocusedPlusFourTimesRadio) {
  declare("v", "a");
  // Index 5, for example, is 4 + 1: a radio button that is checked and not focused.
  for (int index = 0; index < 8; ++index) {
    const bool checked = (index & 1) != 0;
    const bool focused = (index & 2) != 0;
    const bool radio = (index & 4) != 0;
    for (const color_mode mode : {COLOR_SCR, MONOCHROME_SCR}) {
      // Layout runs in colour both times and the mode changes only afterwards, so it is draw()
      // that must pick the picture and the canvas depth from the current mode.
      rnm_glob->c_mode = COLOR_SCR;
      // The variable holds "a", so a box of value "a" is checked and one of value "b" is not.
      CCheckRadio* b = box(radio ? INP_RADIO : INP_CHECKBOX, checked ? "a" : "b");
      ASSERT_NE(nullptr, b);
      rnm_glob->c_mode = mode;
      b->base->focus_info.focused = focused ? 1 : 0;
      EXPECT_EQ(index, b->icon_index());
      ASSERT_EQ(0, b->draw(COLOR_WHITE, window()));
      ASSERT_TRUE(b->has_canvas());
      if (mode == COLOR_SCR) {
        ASSERT_EQ(8, b->canvas.depth);
        EXPECT_EQ(0, std::memcmp(b->canvas.bm, icons_color.at(index).data(), ICON_COLOR_SIZE)) << index;
      } else {
        ASSERT_EQ(1, b->canvas.depth);
        EXPECT_EQ(0, std::memcmp(b->canvas.bm, icons_mono.at(index).data(), ICON_MONO_SIZE)) << index;
      }
    }
  }
}

TEST_F(CheckRadioTest, DrawnIconTakesTheFormatsBackground) {
  declare("v", "");
  WidgetRecords r;
  // The last argument is the background colour that the corner pixel is expected to show.
  r.block().input(INP_CHECKBOX, "v", "a", 0, 0, 1, 0x1C).end();
  block_ = lay_out(r);
  ASSERT_NE(nullptr, block_);
  auto* b = dynamic_cast<CCheckRadio*>(block_->items.at(0).get());
  ASSERT_NE(nullptr, b);
  CDrawWin& w = window();
  ASSERT_EQ(0, b->draw(COLOR_WHITE, w));
  // The corner outside the box is the icon's background.
  EXPECT_EQ(0x1C, pixel(b->x, b->y));
  // The icon's top row is empty and its ink starts in the second, so one pixel lower is already
  // black.
  EXPECT_EQ(0, pixel(b->x, b->y + 1));
}

TEST_F(CheckRadioTest, IconsArePicturesOfBoxesAndCircles) {
  const auto ink = [](int index, int x, int y) {
    // A monochrome row takes two bytes with the leftmost pixel in the highest bit. Pixel (5, 6) is
    // therefore byte 12 under mask 0x04.
    return (icons_mono.at(index)[static_cast<std::size_t>(y * 2 + x / 8)] & (0x80 >> (x % 8))) != 0;
  };
  for (int index = 0; index < 8; ++index) {
    // The low four bits of a row's second byte stay clear, so ink reaches no further than 12
    // columns.
    for (int y = 0; y < ICON_HEIGHT; ++y) EXPECT_EQ(0, icons_mono.at(index)[y * 2 + 1] & 0x0F) << index;
    // Colour and monochrome pictures agree on the ink.
    for (int y = 0; y < ICON_HEIGHT; ++y)
      for (int x = 0; x < ICON_WIDTH; ++x)
        EXPECT_EQ(ink(index, x, y), icons_color.at(index)[static_cast<std::size_t>(y * ICON_WIDTH + x)] == 0);
  }
  // Boxes: corners inked; circles: corners empty. Checked ones have ink in
  // the middle, focused ones a heavier edge.
  EXPECT_TRUE(ink(0, 0, 1));
  EXPECT_FALSE(ink(4, 0, 1));
  EXPECT_FALSE(ink(0, 6, 7));
  EXPECT_TRUE(ink(5, 5, 6));
  EXPECT_FALSE(ink(4, 5, 6));
  EXPECT_FALSE(ink(0, 1, 6));
  EXPECT_TRUE(ink(2, 1, 6));
}

TEST_F(CheckRadioTest, ResetKeepsOnlyValuesOfTheScreensBoxes) {
  struct Case {
    const char* before;
    const char* after;
  };
  // What remains keeps the order of the variable, not that of the boxes: "c;x;a" becomes "c;a"
  // although the box for "a" comes first.
  const Case cases[] = {{"a;b;c", "a;c"}, {"a;b", "a;"}, {"c;x;a", "c;a"}};
  rnm_cx cx{};
  declare("v", "");
  for (const Case& c : cases) {
    ASSERT_GE(VarlibWrite(scope, "v", c.before), 0);
    // A group outlives its boxes, as the end of the loop shows, so the list is emptied for the
    // count below to start from nothing.
    rnm_glob->cb_vars.clear();
    WidgetRecords r;
    r.block().input(INP_CHECKBOX, "v", "a").input(INP_CHECKBOX, "v", "c").end();
    block_ = lay_out(r);
    ASSERT_NE(nullptr, block_);
    // Two boxes on one variable share a single group, which holds an input for each.
    ASSERT_EQ(1u, rnm_glob->cb_vars.size());
    EXPECT_EQ(2u, rnm_glob->cb_vars.front().inputs.size());
    auto* first = dynamic_cast<CCheckRadio*>(block_->items.at(0).get());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, RnmResetCheckboxVar(&cx, &first->base->focus_info));
    EXPECT_EQ(c.after, var("v")) << c.before;
    // Once per screen.
    ASSERT_GE(VarlibWrite(scope, "v", "b;a"), 0);
    EXPECT_EQ(0, RnmResetCheckboxVar(&cx, &first->base->focus_info));
    EXPECT_EQ("b;a", var("v"));
    block_.reset();
    // The boxes leave their group with the screen.
    EXPECT_TRUE(rnm_glob->cb_vars.front().inputs.empty());
  }
}

}  // namespace
