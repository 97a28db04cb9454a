// Drop-downs: the field and its arrow, opening the pop-up over the window,
// and closing it with or without writing the choice.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "browser/rnm/CDropDown.h"
#include "browser/rnm/CListItem.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/rnm/widget_fixture.h"

using namespace zuk::rnm;

namespace {

// Builds a block holding a single drop-down tied to the variable v, which starts empty. Tests
// needing another value write it before calling drop, because the layout measures the field by it.
class DropDownTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    declare("v", "");
  }
  // The result belongs to block_, which the next call replaces, so pointers from an earlier call
  // must not be used after it. Null means that the layout failed or that the first item is no
  // drop-down.
  CDropDown* drop(const char* value, uint16_t w = 0xFFFF, uint16_t h = 0xFFFF, uint8_t frame = 1) {
    WidgetRecords r;
    r.block().list(1, 0, "v", value, frame, w, h).end();
    block_ = lay_out(r);
    if (!block_) return nullptr;
    return dynamic_cast<CDropDown*>(block_->items.at(0).get());
  }
  // The 9 x 9 piece of the arrows' bitmap at (x, 11).
  std::vector<uint8_t> arrow_piece(int16_t x) {
    char path[81] = {};
    EXPECT_EQ(0, FileOpFileName(ST_IMAGES, "scrl_lst.bmp", path, sizeof path));
    HmiCanv all{};
    HmiCanv piece{};
    EXPECT_EQ(0, HmiFile2Canv(&all, path));
    EXPECT_EQ(0, HmiCanvInit(&piece, 9, 9, 1, 0));
    EXPECT_EQ(0, HmiMapCutCanv(&all, x, 11, &piece));
    // Nine rows of two bytes each, since nine one-bit pixels do not fit in one byte. The bytes are
    // copied out before the canvas that holds them is freed.
    std::vector<uint8_t> out(piece.bm, piece.bm + 18);
    HmiCanvFree(&piece);
    HmiCanvFree(&all);
    return out;
  }
  // The request is taken by value, so a call may change it without touching the caller's. Zero and
  // positive codes both count as success; null means that no element got the focus.
  rnm_focus_element* ask(CDropDown& d, focus_param p, CDrawWin& w) {
    rnm_focus_element* got = nullptr;
    EXPECT_LE(0, d.set_focus(p, w, &got));
    return got;
  }
};

TEST_F(DropDownTest, ArrowIsCutWhereTheListSays) {
  CDropDown* full = drop("a;b");
  ASSERT_NE(nullptr, full) << rnm_glob->err.rnm_errno;
  // A list with choices uses the piece at x 11 and an empty one the piece at x 1.
  EXPECT_EQ(arrow_piece(11), std::vector<uint8_t>(full->dn_arrow.bm, full->dn_arrow.bm + 18));
  CDropDown* empty = drop("");
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(arrow_piece(1), std::vector<uint8_t>(empty->dn_arrow.bm, empty->dn_arrow.bm + 18));
  // If both pieces were alike, the two comparisons above could not tell which one had been cut.
  EXPECT_NE(arrow_piece(1), arrow_piece(11));
}

TEST_F(DropDownTest, EmptyListCannotBeOpened) {
  CDropDown* d = drop("");
  ASSERT_NE(nullptr, d);
  CDrawWin& w = window();
  // Neither the enter request nor a touch inside the field opens it, and no window is left behind.
  ask(*d, request(FOCUS_ENTER), w);
  ask(*d, touch(static_cast<int16_t>(d->x + 2), static_cast<int16_t>(d->y + 2)), w);
  EXPECT_FALSE(d->is_open());
  EXPECT_TRUE(w.overlapping.empty());
}

TEST_F(DropDownTest, EmptyFieldWithoutWidthIsSixtyFourWide) {
  CDropDown* d = drop("a;b");
  ASSERT_NE(nullptr, d);
  // The list has choices, but the width follows the variable's value, which is still empty here.
  EXPECT_EQ(DROPDOWN_EMPTY_WIDTH, d->width);
  ASSERT_GE(VarlibWrite(scope, "v", "a rather long choice"), 0);
  d = drop("a rather long choice;b");
  ASSERT_NE(nullptr, d);
  EXPECT_GT(d->width, 64);
  // The long value is still in the variable, yet the declared width of 120 wins.
  d = drop("a;b", 120);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(120, d->width);
}

TEST_F(DropDownTest, LowFieldCropsTheArrowToItsInside) {
  CDropDown* d = drop("a;b");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(DROPDOWN_ARROW, d->arrow_h);
  EXPECT_EQ(DROPDOWN_ARROW, d->dn_arrow.h);
  // A frame wider than the one the field was measured with leaves less
  // inside than the arrow needs.
  const int16_t h = d->height;
  // Sized so that a few rows remain: if this border is the widest frame, a height of 21 gives a
  // border of 8 and 21 - 16 = 5 rows inside. The two asserts below confirm that the result is
  // above zero and smaller than the arrow.
  d->list_box->border.width = static_cast<uint8_t>((h - 5) / 2);
  const int inner = h - 2 * d->list_box->get_max_frame();
  ASSERT_GT(inner, 0);
  ASSERT_LT(inner, DROPDOWN_ARROW);
  // Laying the block out again is what crops the arrow. The field keeps its height, and both the
  // arrow's height and its bitmap shrink to the inside.
  ASSERT_LE(0, block_->position(0, 0, 240));
  EXPECT_EQ(h, d->height);
  EXPECT_EQ(inner, d->arrow_h);
  EXPECT_EQ(inner, d->dn_arrow.h);
}

TEST_F(DropDownTest, MissingArrowBitmapIsAFileError) {
  // Has to happen before drop, since the bitmap is read while the block is built.
  std::filesystem::remove(root_ / "images" / "scrl_lst.bmp");
  EXPECT_EQ(nullptr, drop("a;b"));
  EXPECT_EQ(RNM_ERR_FILE, rnm_glob->err.rnm_errno);
}

TEST_F(DropDownTest, OpenListIsOverlappingUntilSubmitOrCancel) {
  ASSERT_GE(VarlibWrite(scope, "v", "b"), 0);
  CDropDown* d = drop("a;b;c");
  ASSERT_NE(nullptr, d);
  CDrawWin& w = window(200);
  EXPECT_EQ(&d->list_box->focus_info, ask(*d, request(FOCUS_ENTER), w));
  // The list's focus element points back to the drop-down that owns the list.
  EXPECT_EQ(d, d->list_box->focus_info.ptr);
  ASSERT_TRUE(d->is_open());
  ASSERT_EQ(1u, w.overlapping.size());
  EXPECT_EQ(d, w.overlapping.front()->obj);
  // Below the field, which lies at the top of the window.
  EXPECT_EQ(d->y + d->height + 1, d->list_box->y);
  // Refers to an entry of the window's overlapping list and is valid only until the list closes
  // and that entry is removed.
  CDrawWin& over = *w.overlapping.front();
  ask(*d, move(NEXT_IN_FOCUS), over);
  ask(*d, request(FOCUS_CANCEL), w.overlapping.size() == 1 ? *w.overlapping.front() : w);
  EXPECT_FALSE(d->is_open());
  EXPECT_TRUE(w.overlapping.empty());
  // The move changed the pick in the open list, but cancelling leaves the variable at its old
  // value.
  EXPECT_EQ("b", var("v"));

  ask(*d, request(FOCUS_ENTER), w);
  // The overlapping window is fetched anew because the earlier one went away with the cancel.
  // Opening picks the first item, so two moves go from a to b to c, and the submit writes c.
  ask(*d, move(NEXT_IN_FOCUS), *w.overlapping.front());
  ask(*d, move(NEXT_IN_FOCUS), *w.overlapping.front());
  ask(*d, request(FOCUS_SUBMIT), *w.overlapping.front());
  EXPECT_FALSE(d->is_open());
  EXPECT_TRUE(w.overlapping.empty());
  EXPECT_EQ("c", var("v"));
}

TEST_F(DropDownTest, TouchOpensAndAPickCloses) {
  CDropDown* d = drop("a;b;c");
  ASSERT_NE(nullptr, d);
  CDrawWin& w = window(200);
  ask(*d, touch(static_cast<int16_t>(d->x + 3), static_cast<int16_t>(d->y + 3)), w);
  ASSERT_TRUE(d->is_open());
  ASSERT_EQ(1u, w.overlapping.size());
  CList& l = *d->list_box;
  auto& third = static_cast<CListItem&>(*l.block->items.at(2));
  // Comes before the touch point is worked out, because that uses the item's position and height.
  // Those are relative to the list's block, whose own position is added.
  third.sync_rect();
  rnm_focus_element* got = nullptr;
  focus_param pick = touch(static_cast<int16_t>(l.block->x + third.x + 2),
                           static_cast<int16_t>(l.block->y + third.y + third.height / 2));
  // As the screen asks: the overlapping windows first.
  ASSERT_EQ(0, w.set_focus(nullptr, pick, 0, &got));
  EXPECT_FALSE(d->is_open());
  EXPECT_TRUE(w.overlapping.empty());
  EXPECT_EQ("c", var("v"));
}

TEST_F(DropDownTest, ClosedFieldShowsTheVariableAndOpenOneItsList) {
  ASSERT_GE(VarlibWrite(scope, "v", "b"), 0);
  CDropDown* d = drop("a;b;c");
  ASSERT_NE(nullptr, d);
  CDrawWin& w = window(200);
  ASSERT_EQ(0, w.draw(block_.get(), nullptr));
  // While the field is closed, nothing of the list may show in the 100 rows below it.
  const int closed = ink(0, d->y + d->height + 1, 240, 100);
  EXPECT_EQ(0, closed);
  const int with_text = ink(d->x, d->y, d->width, d->height);
  EXPECT_LT(10, with_text);
  // The text drawn is the variable's: emptied, the field has less ink.
  ASSERT_GE(VarlibWrite(scope, "v", ""), 0);
  // Wipes the first drawing, so that its ink cannot be counted in the second.
  HmiCanvClear(&canvas_, COLOR_WHITE);
  ASSERT_EQ(0, w.draw(block_.get(), nullptr));
  EXPECT_GT(with_text, ink(d->x, d->y, d->width, d->height));
  ASSERT_GE(VarlibWrite(scope, "v", "b"), 0);
  ask(*d, request(FOCUS_ENTER), w);
  ASSERT_EQ(0, w.draw(block_.get(), nullptr));
  // Below the field the list, its first item picked: inverted.
  const CList& l = *d->list_box;
  EXPECT_EQ(d->y + d->height + 1, l.y);
  const auto& first = static_cast<const CListItem&>(*l.block->items.at(0));
  EXPECT_EQ(1, first.item.checked);
  int black = 0;
  for (int yy = 0; yy < first.height; ++yy)
    for (int xx = 0; xx < first.width; ++xx)
      black += pixel(l.block->x + first.x + xx, l.block->y + first.y + yy) == COLOR_BLACK ? 1 : 0;
  // More than a third of the item's pixels must be black. Plain text on white would cover far
  // less, so this tells an inverted item from a normal one.
  EXPECT_GT(3 * black, first.width * first.height);
}

}  // namespace
