// Blocks built from body records and by program: their children, the
// frame and width rules of the layout, and how they fill their background.
#include <gtest/gtest.h>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CHr.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/layout_fixture.h"

using namespace zuk::rnm;

namespace {

// A child of a fixed size, counting its selections.
class Fixed : public CDrawable {
 public:
  // The size is kept in fw and fh because width and height are results of the layout, filled by
  // position().
  Fixed(int16_t w, int16_t h) {
    fw = w;
    fh = h;
  }
  // Takes the place it is given, ignores the width offered and returns its bottom edge: at y 10
  // with a height of 3 that is 13.
  int position(coord px, coord py, coord) override {
    x = px;
    y = py;
    width = fw;
    height = fh;
    return py + fh;
  }
  // Returns the running count, which is not 0, so a test can tell whether a block passes a child's
  // result on.
  int select() override { return ++selections; }
  int16_t fw;
  int16_t fh;
  int selections = 0;
};

// A unit of a fixed size on `block`'s lines, sitting on the baseline.
std::unique_ptr<CUnit> unit_on(CBlock& block, int16_t w, int16_t h) {
  auto u = std::make_unique<CUnit>();
  u->width = w;
  u->height = h;
  u->ctor(static_cast<uint16_t>(h), 0, alignBaseline, block.posr.get());
  return u;
}

class BlockTest : public LayoutTest {
 protected:
  // The block of the records, its tag taken as its parent would.
  std::unique_ptr<CBlock> block_of(const BodyRecords& body) {
    CLoader& loader = read(body);
    EXPECT_EQ(LDR_BLOCK, loader.get_next_obj_type());
    return CBlock::ctor(nullptr, LDR_UNKNOWN, alignAuto, COLOR_TRANSP);
  }
};

TEST_F(BlockTest, RecordFollowedByItsEndHasNoChildren) {
  BodyRecords body;
  body.block(5).end();
  auto block = block_of(body);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  EXPECT_TRUE(block->items.empty());
  EXPECT_NE(nullptr, block->posr);
  EXPECT_EQ(5, block->get_background());
  // A block without children is not flagged as empty, so is_empty cannot stand in for a look at
  // items.
  EXPECT_EQ(0, block->is_empty);
}

TEST_F(BlockTest, ChildrenInDocumentOrder) {
  BodyRecords body;
  body.block().text("one").hr(0xFFFF, 0xFFFF).block().end().text("two").end();
  auto block = block_of(body);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  ASSERT_EQ(4u, block->items.size());
  EXPECT_NE(nullptr, dynamic_cast<CFormattedText*>(block->items[0].get()));
  EXPECT_NE(nullptr, dynamic_cast<CHr*>(block->items[1].get()));
  auto* inner = dynamic_cast<CBlock*>(block->items[2].get());
  ASSERT_NE(nullptr, inner);
  // A nested block knows its parent's positioner, which is how it takes its place among the
  // parent's children.
  EXPECT_EQ(block->posr.get(), inner->par_posr);
  EXPECT_NE(nullptr, dynamic_cast<CFormattedText*>(block->items[3].get()));
}

TEST_F(BlockTest, FrameWiderThanTheWidthKeepsTheLeftSide) {
  struct Case {
    uint16_t ml, pl, pr, mr;
    int16_t w;
    int16_t content_x;  // final left margin
    int16_t content_w;
  };
  // The width is given out from the left: left margin, left padding, right padding, right margin,
  // each cut to what remains. In the third case 2 and 2 leave 6, the right padding takes 4, the
  // right margin gets 2 of its 4, and no room is left for content.
  const Case cases[] = {
      {8, 4, 4, 4, 10, 10, 0},   // ml 8, pl 2, pr 0, mr 0
      {12, 4, 4, 4, 10, 10, 0},  // ml cut to 10
      {2, 2, 4, 4, 10, 4, 0},    // pr 4, mr 2
      {1, 1, 1, 1, 10, 2, 6},    // fits
  };
  for (const Case& c : cases) {
    auto block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
    ASSERT_NE(nullptr, block);
    // The last two fields are the right side and then the left.
    frame_dimension m{0, 0, c.mr, c.ml};
    frame_dimension p{0, 0, c.pr, c.pl};
    block->set_margins(&m, &p, nullptr);
    auto child = std::make_unique<Fixed>(0, 3);
    // The block takes ownership of the child; this pointer stays valid as long as the block keeps
    // it.
    Fixed* f = child.get();
    ASSERT_EQ(0, block->add_element(std::move(child)));
    ASSERT_LE(0, block->position(0, 0, c.w));
    EXPECT_EQ(c.content_x, block->final_margin.left) << c.ml;
    EXPECT_EQ(c.content_x, f->x) << c.ml;
    EXPECT_EQ(c.content_w, block->posr->width) << c.ml;
  }
}

TEST_F(BlockTest, ItemMarginsWiderThanTheWidthFail) {
  auto block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
  ASSERT_NE(nullptr, block);
  // The items' margins add up to 12 in a width of 11. Unlike the block's own frame they are not
  // cut to fit, and the layout fails.
  frame_dimension items{0, 0, 6, 6};
  block->set_margins(nullptr, nullptr, &items);
  EXPECT_EQ(RNM_ERR_POSITION, block->position(0, 0, 11));
}

TEST_F(BlockTest, WidthsAndHeights) {
  struct Case {
    const char* label;
    uint16_t width;
    uint16_t height;
    uint8_t inln;
    int16_t w;
    int16_t expected_w;
    int16_t expected_h;
    int16_t content_bottom;
  };
  // One child 30 x 20 behind a left margin of 5 and a right padding of 3.
  const Case cases[] = {
      {"auto: the width offered", 0xFFFF, 0xFFFF, 0, 200, 200, 20, 20},
      {"auto inline: rightmost child plus right frame", 0xFFFF, 0xFFFF, 1, 200, 5 + 30 + 3, 20, 20},
      {"50 % of 101", 0x4032, 0xFFFF, 0, 101, 3 + 50 - 8, 20, 20},
      {"pixels", 60, 0xFFFF, 0, 200, 3 + 60 - 8, 20, 20},
      {"declared height above the content", 0xFFFF, 50, 0, 200, 200, 50, 20},
      {"declared height below the content", 0xFFFF, 10, 0, 200, 200, 20, 20},
  };
  for (const Case& c : cases) {
    auto block = CBlock::ctor2(c.width, c.height, COLOR_TRANSP, nullptr, c.inln);
    ASSERT_NE(nullptr, block);
    frame_dimension m{0, 0, 0, 5};
    frame_dimension p{0, 0, 3, 0};
    block->set_margins(&m, &p, nullptr);
    ASSERT_EQ(0, block->add_element(unit_on(*block, 30, 20)));
    EXPECT_EQ(c.expected_h, block->position(0, 0, c.w)) << c.label;
    // A declared width first loses the whole frame of 8 and then gets the right padding of 3 back:
    // 60 gives 55, and 50 % of 101 is 50, which gives 45.
    EXPECT_EQ(c.expected_w, block->width) << c.label;
    // The declared height is a minimum: 50 stretches the block over its content of 20, while 10
    // gives way to it.
    EXPECT_EQ(c.expected_h, block->height) << c.label;
    // Stays at the bottom of the content, 20, even where the declared height makes the block
    // taller.
    EXPECT_EQ(c.content_bottom, block->content_bottom) << c.label;
  }
  auto empty = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 1);
  frame_dimension p{0, 0, 7, 0};
  empty->set_margins(nullptr, &p, nullptr);
  ASSERT_LE(0, empty->position(0, 0, 100));
  // With no child to measure, an inline block is still as wide as its right frame.
  EXPECT_EQ(7, empty->width);
}

TEST_F(BlockTest, InlineBlockSitsOnItsParentsLine) {
  auto parent = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
  // Each inline block is made with the parent's positioner, the one whose lines it will sit on,
  // and has to be added to that parent.
  auto a = CBlock::ctor2(40, 0xFFFF, COLOR_TRANSP, parent->posr.get(), 1);
  auto b = CBlock::ctor2(40, 0xFFFF, COLOR_TRANSP, parent->posr.get(), 1);
  auto wide = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, parent->posr.get(), 1);
  ASSERT_EQ(0, a->add_element(unit_on(*a, 40, 10)));
  ASSERT_EQ(0, b->add_element(unit_on(*b, 40, 12)));
  ASSERT_EQ(0, wide->add_element(unit_on(*wide, 120, 12)));
  CBlock* pa = a.get();
  CBlock* pb = b.get();
  ASSERT_EQ(0, parent->add_element(std::move(a)));
  ASSERT_EQ(0, parent->add_element(std::move(b)));
  // 40 and 40 fit in 100, so both share one line, as high as the taller of them.
  ASSERT_EQ(12, parent->position(0, 0, 100));
  EXPECT_EQ(12, parent->height);
  EXPECT_EQ(0, pa->x);
  EXPECT_EQ(40, pb->x);
  // The line is 12 high and this block 10, so it starts at 12 - 10 = 2.
  EXPECT_EQ(2, pa->y);  // both bottoms on the baseline
  ASSERT_EQ(0, parent->add_element(std::move(wide)));
  // The third block holds a unit of 120, which no line of 100 can take: the layout reports it
  // rather than letting it stick out.
  EXPECT_EQ(RNM_ERR_LINE_WIDTH, parent->position(0, 0, 100));
}

// Positions past 16 bits are positions, not error codes; past the layout's
// limit the block is refused.
TEST_F(BlockTest, ContentPastSixteenBitsKeepsItsPositions) {
  auto parent = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
  for (int i = 0; i < 3; ++i) {
    // Each height fits in 16 signed bits, but their sum does not: the third block starts at 32000
    // and ends at 48000, past 32767.
    ASSERT_EQ(0, parent->add_element(CBlock::ctor2(0xFFFF, 16000, COLOR_TRANSP, parent->posr.get(), 0)));
  }
  EXPECT_EQ(48000, parent->position(0, 0, 100));
  EXPECT_EQ(48000, parent->height);
  EXPECT_EQ(32000, parent->items[2]->y);
  // Starting 40000 below the limit, a content of 48000 would end 8000 past it.
  EXPECT_EQ(RNM_ERR_POSITION, parent->position(0, COORD_LIMIT - 40000, 100));
}

TEST_F(BlockTest, DrawingFillsTheInnerRectangle) {
  auto target = CTargetCanvas::ctor(20, 20, 0);
  ASSERT_NE(nullptr, target);
  // The bitmap is allocated here, so this has to come before the first clearing and drawing.
  ASSERT_EQ(0, target->canvas_init());
  target->clear_canvas();
  struct Case {
    const char* label;
    Color background;
    int8_t selected;
    Color under;
    int expected;  // pixel inside the margins; -1: untouched
  };
  // The last case is told that colour 7 lies under the block already, so the fill is left out; the
  // canvas really holds its cleared value, which shows that nothing was painted.
  const Case cases[] = {
      {"colour", 7, 0, COLOR_WHITE, 7},
      {"transparent", COLOR_TRANSP, 0, COLOR_WHITE, -1},
      {"selected transparent is black", COLOR_TRANSP, 1, COLOR_WHITE, COLOR_BLACK},
      {"same as under it", 7, 0, 7, -1},
  };
  for (const Case& c : cases) {
    // Wipes what the previous case painted, as the cases share one canvas.
    target->clear_canvas();
    auto block = CBlock::ctor2(0xFFFF, 10, c.background, nullptr, 0);
    frame_dimension m{2, 2, 2, 2};
    block->set_margins(&m, nullptr, nullptr);
    ASSERT_EQ(0, block->add_element(unit_on(*block, 10, 4)));
    ASSERT_LE(0, block->position(0, 0, 20));
    // Comes after the layout and before the drawing, which needs the places on the canvas.
    block->update_global_pos(0, 0);
    block->selected = c.selected;
    ASSERT_EQ(0, block->draw(c.under, *target)) << c.label;
    const uint8_t untouched = 255;
    // One byte a pixel in rows of 20: this is pixel (3, 3), just inside the margins of 2, while
    // bm[0] lies in the margin and must stay as cleared.
    EXPECT_EQ(c.expected < 0 ? untouched : c.expected, target->target.bm[3 * 20 + 3]) << c.label;
    EXPECT_EQ(untouched, target->target.bm[0]) << c.label;
  }
}

TEST_F(BlockTest, SelectGoesThroughEveryChild) {
  auto block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
  auto child = std::make_unique<Fixed>(1, 1);
  Fixed* f = child.get();
  ASSERT_EQ(0, block->add_element(std::move(child)));
  // A rule leaves the slot empty: it counts as doing nothing.
  ASSERT_EQ(0, block->add_element(std::make_unique<CHr>()));
  // The child returns 1 and the block still returns 0: a child's result is not taken for an error.
  EXPECT_EQ(0, block->select());
  EXPECT_EQ(1, block->selected);
  EXPECT_EQ(1, f->selections);
  // A second call takes the selection back, so select() works as a switch.
  EXPECT_EQ(0, block->select());
  EXPECT_EQ(0, block->selected);
}

}  // namespace
