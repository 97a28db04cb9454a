// The line positioner over units of chosen sizes: fitting, breaking,
// indents, pinning and the vertical and horizontal alignment of a line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CUnit.h"
#include "tests/browser/rnm/rnm_fixture.h"

using namespace zuk::rnm;

namespace {

// The baseline is counted down from the unit's top, so a unit 10 high with baseline 8 has 2 pixels
// below it.
std::unique_ptr<CUnit> box(int16_t w, int16_t h, uint16_t baseline, VAlign valign = alignBaseline) {
  auto u = std::make_unique<CUnit>();
  u->width = w;
  u->height = h;
  u->baseline = baseline;
  u->valign = valign;
  return u;
}

// Each test starts on an empty line at x 5, y 7, 100 pixels wide, unless it resets the positioner
// itself.
class PositionerTest : public RnmTest {
 protected:
  void SetUp() override {
    RnmTest::SetUp();
    posr = CPositioner::ctor();
    ASSERT_NE(nullptr, posr);
    posr->reset(5, 7, 100);
  }
  std::unique_ptr<CPositioner> posr;
};

// 60 and 40 fill the width of 100 exactly, so the one-pixel unit opens a second line. The
// positioner is itself the first line; further_lines holds only those after it, and each unit's
// posr points to the line it sits on.
TEST_F(PositionerTest, ExactFitStaysAndOnePixelMoreWraps) {
  auto a = box(60, 10, 8);
  auto b = box(40, 10, 8);
  auto c = box(1, 10, 8);
  EXPECT_EQ(1, posr->add_unit(*a));
  EXPECT_EQ(1, posr->add_unit(*b));
  EXPECT_EQ(posr.get(), b->posr);
  EXPECT_EQ(65, b->x);
  EXPECT_EQ(1, posr->add_unit(*c));
  ASSERT_EQ(1u, posr->further_lines().size());
  EXPECT_EQ(posr->further_lines()[0].get(), c->posr);
  // Vertical places are read only after finalize, which closes the last line.
  ASSERT_EQ(0, posr->finalize());
  // The first line closed when the second opened: 10 high.
  EXPECT_EQ(17, c->y);
  EXPECT_EQ(5, c->x);
  EXPECT_EQ(27, posr->get_bottom());
}

// The indent of 10 leaves 90 pixels. The unit of 91 is refused with 0 and no line is opened for
// it, although the next line, without indent, would have room.
TEST_F(PositionerTest, IndentNarrowsTheEmptyLine) {
  posr->set_new_format(alignLeft, 10, 100);
  auto wide = box(91, 10, 8);
  auto fits = box(90, 10, 8);
  EXPECT_EQ(0, posr->add_unit(*wide));
  EXPECT_EQ(1, posr->add_unit(*fits));
  EXPECT_EQ(15, fits->x);
  // The indent was for one line: the next starts at x.
  auto next = box(20, 10, 8);
  EXPECT_EQ(1, posr->add_unit(*next));
  EXPECT_EQ(5, next->x);
}

// A pinned unit skips the width check: it starts at 5 + 50 = 55 and runs far past the edge without
// opening a line.
TEST_F(PositionerTest, PinnedUnitStaysWhateverItsWidth) {
  auto first = box(50, 10, 8);
  auto pinned = box(300, 10, 8);
  pinned->set_pinned();
  EXPECT_EQ(1, posr->add_unit(*first));
  EXPECT_EQ(1, posr->add_unit(*pinned));
  EXPECT_TRUE(posr->further_lines().empty());
  EXPECT_EQ(55, pinned->x);
}

// A unit whose width past the line's edge counts for nothing at its end
// (trailing blanks) stays on the line and fills it: whatever comes next,
// pinned or not, starts the next line.
TEST_F(PositionerTest, UnitPastTheEdgeOnlyByWhatItsEndTrimsFillsTheLine) {
  // With its full width the word ends at 60 + 50 = 110, past the limit of 100; with its width at
  // the line's end it comes to exactly 100 and fits.
  struct Trimmed : CUnit {
    coord at_end = 0;
    coord width_at_line_end() const override { return at_end; }
  };
  auto first = box(60, 10, 8);
  Trimmed word;
  word.width = 50;
  word.at_end = 40;
  word.height = 10;
  auto pinned = box(5, 10, 8);
  pinned->set_pinned();
  EXPECT_EQ(1, posr->add_unit(*first));
  EXPECT_EQ(1, posr->add_unit(word));
  EXPECT_EQ(posr.get(), word.posr);
  EXPECT_EQ(65, word.x);
  EXPECT_EQ(1, posr->add_unit(*pinned));
  ASSERT_EQ(1u, posr->further_lines().size());
  EXPECT_EQ(posr->further_lines()[0].get(), pinned->posr);
  EXPECT_EQ(5, pinned->x);
  // Alone on a line, it is taken where only its end fits.
  posr->reset(5, 7, 45);
  // The line is 45 wide: the end width of 40 fits though the full 50 does not. At 46 even an empty
  // line refuses the word.
  EXPECT_EQ(1, posr->add_unit(word));
  word.at_end = 46;
  posr->reset(5, 7, 45);
  EXPECT_EQ(0, posr->add_unit(word));
}

// The break takes effect after its unit: a stays on the first line, and b starts the next although
// 90 pixels are still free.
TEST_F(PositionerTest, LineBreakUnitEndsTheLine) {
  auto a = box(10, 10, 8);
  a->set_br(1);
  auto b = box(10, 10, 8);
  EXPECT_EQ(1, posr->add_unit(*a));
  EXPECT_EQ(1, posr->add_unit(*b));
  ASSERT_EQ(0, posr->finalize());
  EXPECT_EQ(7, a->y);
  EXPECT_EQ(17, b->y);
  EXPECT_EQ(5, b->x);
}

// The line takes the largest baseline, 12, so a moves down by 12 - 8 = 4. The height is that
// baseline plus the deepest part below it, 16 - 12 = 4.
TEST_F(PositionerTest, BaselineAlignment) {
  auto a = box(10, 10, 8);
  auto b = box(10, 16, 12);
  posr->add_unit(*a);
  posr->add_unit(*b);
  ASSERT_EQ(0, posr->finalize());
  EXPECT_EQ(16, posr->height);
  EXPECT_EQ(12, posr->baseline);
  EXPECT_EQ(7 + 4, a->y);
  EXPECT_EQ(7, b->y);
  EXPECT_EQ(15, b->x);
}

TEST_F(PositionerTest, VerticalAlignmentsOfALine) {
  struct Case {
    VAlign valign;
    int16_t y;
  };
  // Against a baseline unit of height 20, baseline 15; the unit is 6 high.
  const Case cases[] = {{alignTop, 7}, {alignBottom, 7 + 20 - 6}, {alignBaseline, 7 + 15 - 6}};
  for (const Case& c : cases) {
    posr->reset(5, 7, 100);
    auto big = box(10, 20, 15);
    // With its baseline equal to its height, the unit stands on the line's baseline when aligned
    // to it, and no case makes the line higher than 20.
    auto u = box(10, 6, 6, c.valign);
    posr->add_unit(*big);
    posr->add_unit(*u);
    ASSERT_EQ(0, posr->finalize());
    EXPECT_EQ(c.y, u->y) << int(c.valign);
    EXPECT_EQ(20, posr->height) << int(c.valign);
  }
}

TEST_F(PositionerTest, ZeroWidthUnitStillGivesItsHeight) {
  auto empty = box(0, 12, 12);
  posr->add_unit(*empty);
  ASSERT_EQ(0, posr->finalize());
  EXPECT_EQ(12, posr->height);
}

TEST_F(PositionerTest, HorizontalAlignment) {
  struct Case {
    HAlign align;
    int16_t width;
    int16_t x;
  };
  // The two units take 30 pixels together. Centring leaves 101 - 30 = 71, halved and rounded down
  // to 35; right alignment shifts by the whole 70.
  const Case cases[] = {{alignCenter, 101, 5 + 35}, {alignRight, 100, 5 + 70}, {alignLeft, 100, 5}};
  for (const Case& c : cases) {
    posr->reset(5, 7, c.width);
    posr->set_new_format(c.align, 0, c.width);
    auto a = box(20, 10, 8);
    auto b = box(10, 10, 8);
    posr->add_unit(*a);
    posr->add_unit(*b);
    ASSERT_EQ(0, posr->finalize());
    EXPECT_EQ(c.x, a->x) << int(c.align);
    EXPECT_EQ(c.x + 20, b->x) << int(c.align);
  }
}

TEST_F(PositionerTest, ResetDiscardsLinesAndSetNewLineOpensBelow) {
  auto a = box(10, 10, 8);
  a->set_br(1);
  auto b = box(10, 10, 8);
  posr->add_unit(*a);
  posr->add_unit(*b);
  // The break already opened a second line for b, so this one is the third. It is empty, so the
  // bottom equals its y.
  ASSERT_EQ(0, posr->set_new_line(50));
  EXPECT_EQ(2u, posr->further_lines().size());
  EXPECT_EQ(50, posr->get_bottom());
  // b sat on a further line that the reset drops, so it must be handed back to the positioner and
  // moved to the new origin.
  posr->reset(0, 0, 40);
  EXPECT_TRUE(posr->further_lines().empty());
  EXPECT_EQ(0, b->x);
  EXPECT_EQ(0, b->y);
  EXPECT_EQ(posr.get(), b->posr);
}

TEST_F(PositionerTest, IsViewable) {
  posr->reset(0, 20, 100);
  auto a = box(10, 10, 8);
  posr->add_unit(*a);
  ASSERT_EQ(0, posr->finalize());
  // The arguments are the window's top and height. The line spans 20 to 30, so a window ending at
  // 25 cuts it and gets the line's y back. A line starting above the top counts as above even if
  // its lower part shows.
  EXPECT_EQ(20, posr->is_viewable(0, 25));
  EXPECT_EQ(POSR_ABOVE_WINDOW, posr->is_viewable(25, 50));
  EXPECT_EQ(POSR_IN_WINDOW, posr->is_viewable(0, 50));
}

// Lines at the old 16-bit markers' values are lines like any other.
TEST_F(PositionerTest, IsViewableTellsATallLinesYFromItsMarkers) {
  // The result is either a y or a marker in one integer, so no marker may equal a possible y. The
  // window ending 50 pixels before the line must return the y itself, also at 40000, past the
  // signed 16-bit range.
  for (const coord line_y : {0x7FFE, 0x7FFF, 40000}) {
    posr->reset(0, line_y, 100);
    auto a = box(10, 10, 8);
    posr->add_unit(*a);
    ASSERT_EQ(0, posr->finalize());
    EXPECT_EQ(line_y, posr->is_viewable(line_y - 100, 50)) << line_y;
    EXPECT_EQ(POSR_ABOVE_WINDOW, posr->is_viewable(line_y + 1, 50)) << line_y;
    EXPECT_EQ(POSR_IN_WINDOW, posr->is_viewable(line_y - 20, 50)) << line_y;
  }
}

}  // namespace
