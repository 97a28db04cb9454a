// Text areas: their size in columns and rows, and what they show while the
// editor runs and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "browser/rnm/CTextArea.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "tests/browser/rnm/widget_fixture.h"

using namespace zuk::rnm;

namespace {

// Lays out a text area from a hand-made screen record, then checks its box, its place among the
// screen's inputs and the pixels it draws. The variable "t" is declared first, then area() builds
// the widget and window() supplies what it draws on. Drawings are compared as copies of the pixels
// under the area's box, so the canvas is cleared wherever an earlier drawing could show through.
class TextAreaTest : public WidgetTest {
 protected:
  // The pointer is borrowed from block_, which owns the area: another call or a reset of block_
  // ends its life. It is null when layout fails or the first item is no text area.
  CTextArea* area(uint8_t rows, uint8_t cols, uint8_t frame = 1) {
    WidgetRecords r;
    r.block().input(INP_TEXTAREA, "t", nullptr, rows, cols, frame).end();
    block_ = lay_out(r);
    if (!block_) return nullptr;
    return dynamic_cast<CTextArea*>(block_->items.at(0).get());
  }
  std::vector<uint8_t> shot(const CTextArea& a) const {
    std::vector<uint8_t> out;
    for (int yy = a.y; yy < a.y + a.height; ++yy)
      for (int xx = a.x; xx < a.x + a.width; ++xx) out.push_back(pixel(xx, yy));
    return out;
  }
};

TEST_F(TextAreaTest, WidthIsColumnsOfTheWidestCharacterAndSixByDefault) {
  declare("t", "");
  for (const uint8_t cols : {uint8_t{0}, uint8_t{10}}) {
    CTextArea* a = area(2, cols, 2);
    ASSERT_NE(nullptr, a) << rnm_glob->err.rnm_errno;
    // Text is measured in the font of the current graphic context, so the area's own format has to
    // be applied before the expected width is worked out.
    ASSERT_EQ(0, a->base->format.set_gc());
    const int columns = cols == 0 ? 6 : cols;
    // The frame is the wider of the two borders.
    const int f = a->base->get_max_frame();
    // With a frame of 2 the widest border is 3, so ten columns take the width of ten characters
    // plus 6 pixels.
    EXPECT_EQ(3, f);
    EXPECT_EQ(HmiTextGetTextWidth(columns, 0) + 2 * f, a->width) << int{cols};
    EXPECT_EQ(2 * HmiTextGetFontMaxHeight(0) + 2 * f, a->height);
    EXPECT_EQ(2, a->rows);
    EXPECT_EQ(0, a->base->input().size);
  }
}

TEST_F(TextAreaTest, RowsAreCutToTheDisplay) {
  declare("t", "");
  CTextArea* a = area(100, 4, 1);
  ASSERT_NE(nullptr, a) << rnm_glob->err.rnm_errno;
  const int line = HmiTextGetFontMaxHeight(0);
  const int f = a->base->get_max_frame();
  // The division drops a partial row, so the area shows whole lines only and its height shrinks to
  // match.
  EXPECT_EQ((g_HmiDisplayResolutionY - 2 * f) / line, a->rows);
  EXPECT_EQ(a->rows * line + 2 * f, a->height);
  EXPECT_LE(a->height, g_HmiDisplayResolutionY);
}

TEST_F(TextAreaTest, IsOneOfTheScreensInputsWhileItLives) {
  declare("t", "");
  CTextArea* a = area(2, 4);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(1u, std::count(rnm_glob->inputs.begin(), rnm_glob->inputs.end(), a->base.get()));
  // This destroys the area, so a dangles from here on and only the list may be looked at.
  block_.reset();
  EXPECT_TRUE(rnm_glob->inputs.empty());
}

TEST_F(TextAreaTest, EditedTextShowsUntilTheNextDrawing) {
  declare("t", "hello");
  CTextArea* a = area(3, 12);
  ASSERT_NE(nullptr, a);
  CDrawWin& w = window();
  ASSERT_EQ(0, a->draw(COLOR_WHITE, w));
  const std::vector<uint8_t> variable = shot(*a);
  EXPECT_LT(20, ink(a->x + 2, a->y + 2, a->width - 4, a->height - 4));

  // Text set this way is used for one drawing and never reaches the variable, which still holds
  // "hello"; the drawing after that shows the variable again.
  ASSERT_EQ(0, a->base->set_text("WWW WWW WWW"));
  HmiCanvClear(&canvas_, COLOR_WHITE);
  ASSERT_EQ(0, a->draw(COLOR_WHITE, w));
  const std::vector<uint8_t> typed = shot(*a);
  EXPECT_NE(variable, typed);
  EXPECT_EQ("hello", var("t"));

  HmiCanvClear(&canvas_, COLOR_WHITE);
  ASSERT_EQ(0, a->draw(COLOR_WHITE, w));
  EXPECT_EQ(variable, shot(*a));
}

TEST_F(TextAreaTest, LongTextStaysInsideTheFrame) {
  declare("t", "a long text that wraps onto more lines than the area has rows, and more");
  CTextArea* a = area(2, 8);
  ASSERT_NE(nullptr, a);
  CDrawWin& w = window(200);
  ASSERT_EQ(0, a->draw(COLOR_WHITE, w));
  EXPECT_EQ(0, ink(0, a->y + a->height, 240, 200 - (a->y + a->height)));
  EXPECT_EQ(0, ink(a->x + a->width, 0, 240 - (a->x + a->width), 200));
}

TEST_F(TextAreaTest, FocusedFrameIsTheFocusedBorder) {
  declare("t", "");
  CTextArea* a = area(2, 4, 1);
  ASSERT_NE(nullptr, a);
  CDrawWin& w = window();
  ASSERT_EQ(0, a->draw(COLOR_WHITE, w));
  // A frame of 1 covers only the outermost pixel, so this one is blank until the wider focused
  // border reaches it.
  EXPECT_EQ(COLOR_WHITE, pixel(a->x + 1, a->y + 1));
  ASSERT_EQ(0, a->select());
  ASSERT_EQ(0, a->draw(COLOR_WHITE, w));
  EXPECT_EQ(0, pixel(a->x + 1, a->y + 1));
}

}  // namespace
