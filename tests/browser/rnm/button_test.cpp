// Buttons: their record, their width by screen, the bevel or the border by
// state, and touches inside anchors.
#include <gtest/gtest.h>

#include "browser/rnm/CAnchor.h"
#include "browser/rnm/CButton.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/tmlparse/css_palette.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/field_fixture.h"

using namespace zuk::rnm;

namespace {

class ButtonTest : public FieldTest {
 protected:
  // Builds a block whose first item is the button; a refused record gives null, so check the block
  // before using btn().
  std::unique_ptr<CBlock> one(const FieldRec& f, const char* label = "Pay", uint8_t kind = INP_SUBMIT) {
    BodyRecords b = open_block();
    button(b, f, label, kind);
    return block_of(b);
  }
  // Both at() and the cast to a reference throw on a mismatch, so a missing or different item ends
  // the test instead of being misread.
  static CButton& btn(CBlock& block) { return dynamic_cast<CButton&>(*block.items.at(0)); }
  // Changes one bit of the terminal's global capabilities and leaves the others; it has to be set
  // before the button it concerns is made.
  static void hq(bool on) {
    if (on)
      terminal_info.capabilities |= HW_COLOR_SCR;
    else
      terminal_info.capabilities &= ~HW_COLOR_SCR;
  }
};

TEST_F(ButtonTest, KindsAndRecord) {
  auto block = one(FieldRec{}, "Pay", INP_RESET);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  EXPECT_EQ(INP_RESET, btn(*block).base->input().type);
  EXPECT_EQ("Pay", btn(*block).label);
  EXPECT_EQ("Pay", btn(*block).txt);
  // Buttons take no initial value: they are not in the inputs list.
  EXPECT_TRUE(rnm_glob->inputs.empty());
  // Kind 9 is not one a button can have, and the refusal of the button makes the whole block fail.
  EXPECT_EQ(nullptr, one(FieldRec{}, "Pay", 9));
  EXPECT_EQ(RNM_ERR_RUNTIME, rnm_glob->err.rnm_errno);
}

TEST_F(ButtonTest, WidthByScreen) {
  for (bool on : {true, false}) {
    hq(on);
    auto block = one(FieldRec{}, "Confirm");
    ASSERT_NE(nullptr, block);
    // The frame around the label takes 21 columns with the colour capability and 11 without it.
    EXPECT_EQ(text_width("Confirm") + (on ? 21 : 11), btn(*block).width) << on;
  }
}

// A button keeps its label whole, a trailing blank too: its width is its
// box, which ends the line where it fits exactly, and a line's end trims
// nothing of it, on every layout.
TEST_F(ButtonTest, ALabelEndingInABlankStaysWholeAtALinesEnd) {
  hq(false);
  BodyRecords b = open_block();
  b.text("Pay ");
  button(b, FieldRec{}, "OK ");
  b.text("next");
  auto block = block_of(b);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  auto& ok = dynamic_cast<CButton&>(*block->items.at(1));
  const auto& pay = static_cast<const CTxtUnit&>(*dynamic_cast<CFormattedText&>(*block->items.at(0)).units.at(0));
  const auto& next = static_cast<const CTxtUnit&>(*dynamic_cast<CFormattedText&>(*block->items.at(2)).units.at(0));
  // Makes the button's format the current one before its label is measured for the expected width.
  ASSERT_EQ(0, ok.base->format.set_gc());
  const int box = text_width("OK ") + 11;
  ASSERT_EQ(box, ok.width);
  // The line ends where the button's box does, the blank before it kept.
  const int line = pay.width + box;
  ASSERT_LE(0, block->position(0, 0, static_cast<int16_t>(line)));
  // The second pass checks the result of a repeated layout: a blank trimmed by the first would
  // show up as a smaller width or a shorter text.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(block->posr.get(), ok.posr);
    EXPECT_EQ("OK ", ok.txt.substr(0, ok.size));
    EXPECT_EQ(box, ok.width);
    EXPECT_EQ(line, ok.x + ok.width);
    EXPECT_NE(ok.posr, next.posr);
    // No column is left after the button, so this text starts the next line.
    EXPECT_EQ(0, next.x);
    ASSERT_LE(0, block->position(0, 0, static_cast<int16_t>(line)));
  }
}

TEST_F(ButtonTest, BevelOrBorderByState) {
  const Color light1 = css_rgb2palette(0xF0F0F0);
  const Color dark1 = css_rgb2palette(0x303030);
  // The expected colours are palette entries, which the pixels can be compared with only when the
  // terminal is not in true colour.
  ASSERT_EQ(0u, terminal_info.capabilities & HW_TRUE_COLOR_SCR);
  struct Case {
    bool hq;
    uint8_t frame;
    bool focused;
    Color top_left;
    Color bottom_right;
  };
  // With the colour capability a framed button has a bevel, light at the top left and dark at the
  // bottom right, and focus swaps the two. Without it the frame is a plain border of colour 1. A
  // frame of 0 leaves both corners white in either state.
  const Case cases[] = {
      {true, 1, false, light1, dark1}, {true, 1, true, dark1, light1}, {false, 1, false, 1, 1},
      {true, 0, false, COLOR_WHITE, COLOR_WHITE}, {false, 0, true, COLOR_WHITE, COLOR_WHITE},
  };
  for (const Case& c : cases) {
    hq(c.hq);
    FieldRec f;
    // Both borders get the same width, so the focused and the unfocused case differ only in their
    // state.
    f.border = f.focus_border = c.frame;
    auto block = one(f);
    ASSERT_NE(nullptr, block);
    CButton& b = btn(*block);
    if (c.focused) {
      // The state is chosen before drawing, as the bevel depends on it.
      ASSERT_EQ(0, b.select());
    }
    ASSERT_EQ(0, draw(*block));
    EXPECT_EQ(c.top_left, pixel(b.x, b.y)) << c.hq << c.focused << int{c.frame};
    EXPECT_EQ(c.bottom_right, pixel(b.x + b.width - 1, b.y + b.height - 1)) << c.hq << c.focused << int{c.frame};
  }
}

TEST_F(ButtonTest, TouchInsideAnAnchorTakesTheAnchor) {
  BodyRecords b = open_block();
  anchor(b, [](BodyRecords& r) { button(r, FieldRec{}, "Go"); });
  auto block = block_of(b);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  auto& a = dynamic_cast<CAnchor&>(*block->items.at(0));
  auto& go = dynamic_cast<CButton&>(*a.objs.at(0));
  auto win = CDrawWin::ctor(0, 0, 240, 240, 1);
  focus_param p;
  p.type = FOCUS_BY_COORD;
  p.param.coord = {static_cast<int16_t>(go.x + 2), static_cast<int16_t>(go.y + 2)};
  rnm_focus_element* got = nullptr;
  // The touch is passed in at the block and goes down through the anchor to a point inside the
  // button.
  ASSERT_EQ(0, block->set_focus(p, *win, &got));
  EXPECT_EQ(&a.focus_info, got);
  // The button itself must not be marked as focused, or two elements would hold the focus.
  EXPECT_EQ(0, go.base->focus_info.focused);
}

}  // namespace
