// Inline elements: their own canvas, freed out of the window unless pinned,
// and the adapter that puts any drawable on a line.
#include <gtest/gtest.h>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CInline.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/CUnit.h"
#include "tests/browser/rnm/layout_fixture.h"

using namespace zuk::rnm;

namespace {

using InlineTest = LayoutTest;

TEST_F(InlineTest, CanvasOnlyForPlacedElements) {
  CInline never;
  never.width = never.height = 10;
  EXPECT_EQ(0, never.init_canvas(0));
  EXPECT_FALSE(never.has_canvas());
  CInline placed;
  placed.x = placed.y = 0;
  placed.width = 10;
  placed.height = 6;
  placed.set_margins(1, 1, 2, 2);
  ASSERT_EQ(0, placed.init_canvas(0));
  EXPECT_EQ(6, placed.canvas.w);
  EXPECT_EQ(4, placed.canvas.h);
  EXPECT_EQ(8, placed.canvas.depth);
  // Never 24 bits on a print screen, even on a true-colour terminal.
  terminal_info.capabilities |= HW_TRUE_COLOR_SCR;
  ASSERT_EQ(0, placed.init_canvas(0));
  EXPECT_EQ(24, placed.canvas.depth);
  rnm_glob->scrtype = PRINT_SCREEN;
  rnm_glob->c_mode = MONOCHROME_SCR;
  ASSERT_EQ(0, placed.init_canvas(0));
  EXPECT_EQ(1, placed.canvas.depth);
}

TEST_F(InlineTest, CanvasLeavesWithTheWindowUnlessPinned) {
  auto win = CTargetCanvas::ctor(20, 20, 0);
  ASSERT_EQ(0, win->canvas_init());
  for (const uint8_t pin : {uint8_t{0}, uint8_t{1}}) {
    CInline elem;
    elem.x = 0;
    elem.y = 50;  // below the window
    elem.width = elem.height = 5;
    elem.pin_canvas = pin;
    ASSERT_EQ(0, elem.init_canvas(0));
    ASSERT_EQ(0, elem.draw(COLOR_WHITE, *win));
    EXPECT_EQ(pin != 0, elem.has_canvas()) << int(pin);
  }
}

TEST_F(InlineTest, AdapterWithFixedHeightTakesTheDrawablesWidth) {
  auto block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 1);
  ASSERT_NE(nullptr, block);
  block->x = 3;
  block->y = 4;
  block->width = 30;
  block->height = 20;
  block->inln = 1;
  block->set_inln_dimension(-1, 12);
  block->uadapt.set_dimensions();
  EXPECT_EQ(30, block->uadapt.width);
  EXPECT_EQ(12, block->uadapt.height);
  EXPECT_EQ(12, block->uadapt.baseline);
  // The line's final place moves the block along.
  block->uadapt.set_pos(40, 50, nullptr);
  EXPECT_EQ(40, block->x);
  EXPECT_EQ(50, block->y);
  std::unique_ptr<CUnit> rest;
  EXPECT_EQ(0, block->uadapt.split_on_two(5, rest));
  EXPECT_EQ(nullptr, rest);
}

}  // namespace
