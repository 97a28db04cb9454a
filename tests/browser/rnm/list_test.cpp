// List boxes: their items from the value, their size, opening and closing,
// the focus bar, the selection and what is written to the variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/rnm/CList.h"
#include "browser/rnm/CListItem.h"
#include "tests/browser/rnm/widget_fixture.h"

using namespace zuk::rnm;

namespace {

// Drives list boxes the way a user would, with focus requests, bar moves, keys and touches, and
// checks the checked marks, the geometry and the bound variable "v". list() writes a record, lays
// it out and keeps the block in the fixture; ask() then sends one request to the CList and returns
// the element that took the focus. ask() dereferences win_, so the tests call window() before
// their first request. Choices stay in the list until a submit writes them to the variable.
class ListTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    declare("v", "");
  }
  // The block lives in block_, which the next call replaces, so a pointer from an earlier call
  // must not be used afterwards. The result is null if the layout fails or the first item is no
  // CList.
  CList* list(const char* value, int8_t rows = 3, uint8_t multiple = 0) {
    WidgetRecords r;
    r.block().list(rows, multiple, "v", value).end();
    block_ = lay_out(r);
    if (!block_) return nullptr;
    return dynamic_cast<CList*>(block_->items.at(0).get());
  }
  // The cast is unchecked and relies on the list's block holding CListItem objects; at() guards
  // just the index.
  static CListItem& item(CList& l, std::size_t i) { return static_cast<CListItem&>(*l.block->items.at(i)); }
  // One digit per item in list order, so "1010" means that the first and third items are checked.
  static std::string checked(CList& l) {
    std::string out;
    for (const rnm_list_item* it : l.list.items) out += it->checked != 0 ? '1' : '0';
    return out;
  }
  rnm_focus_element* ask(CList& l, focus_param p) {
    rnm_focus_element* got = nullptr;
    // Zero and positive results both pass; got stays null if no element takes the focus.
    EXPECT_LE(0, l.set_focus(p, *win_, &got));
    return got;
  }
};

// A separator ends a piece instead of starting one: "a;b;" gives two items, while the gap in
// "a;;b" gives an empty item of its own. The empty value gives no items and sets the empty flag.
TEST_F(ListTest, ValueMakesOneItemPerPiece) {
  struct Case {
    const char* value;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a;b;", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"one", {"one"}}, {"x;y", {"x", "y"}}, {"", {}},
  };
  for (const Case& c : cases) {
    CList* l = list(c.value);
    ASSERT_NE(nullptr, l) << c.value << " " << rnm_glob->err.rnm_errno;
    std::vector<std::string> got;
    for (const rnm_list_item* it : l->list.items) got.push_back(it->value);
    EXPECT_EQ(c.items, got) << c.value;
    EXPECT_EQ(static_cast<int16_t>(c.items.size()), l->items);
    EXPECT_EQ(c.items.empty() ? 1 : 0, l->empty);
  }
}

// The type of the value counts, not where it comes from: an integer is refused both written out
// and read from n, and the string variable s is split like a literal.
TEST_F(ListTest, ValueMustBeText) {
  declare_int("n", 5);
  for (const char* value : {"int:5", "var:n"}) {
    EXPECT_EQ(nullptr, list(value)) << value;
    EXPECT_EQ(RNM_ERR_LIST_VALUE, rnm_glob->err.rnm_errno) << value;
  }
  declare("s", "p;q");
  CList* l = list("var:s");
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(2, l->items);
}

// The variable is split as well and compared piece by piece. The order in "c;a" does not matter,
// and "ab" stays unchecked although it begins with "a".
TEST_F(ListTest, ItemsOfTheVariableStartChecked) {
  ASSERT_GE(VarlibWrite(scope, "v", "c;a"), 0);
  CList* l = list("a;b;c;ab", 3, 1);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ("1010", checked(*l));
}

TEST_F(ListTest, EmptyListIsRowsHighAndCannotBeOpened) {
  struct Case {
    int8_t rows;
    int lines;
  };
  // An empty list is at least three lines high, so rows 1 and -1 give 3 while 4 and 6 are kept.
  // Multiple choice keeps these records list boxes, as a single choice with one row would become a
  // drop-down.
  for (const Case c : {Case{1, 3}, Case{-1, 3}, Case{4, 4}, Case{6, 6}}) {
    CList* l = list("", c.rows, 1);
    ASSERT_NE(nullptr, l);
    const int h = l->line_height();
    EXPECT_EQ(c.lines * h, l->content_h) << int{c.rows};
    EXPECT_EQ(c.lines * h + 2 * l->get_max_frame(), l->height);
    ::min_max_width mmw;
    ASSERT_EQ(0, l->min_max_width(mmw));
    EXPECT_EQ(9, mmw.min_width);
    EXPECT_EQ(65, mmw.max_width);
    EXPECT_EQ(65, l->width);
    window();
    for (focus_type t : {FOCUS_ENTER, FOCUS_SUBMIT, FOCUS_CANCEL}) {
      ask(*l, request(t));
      EXPECT_FALSE(l->is_open()) << t;
    }
    ask(*l, touch(static_cast<int16_t>(l->x + 5), static_cast<int16_t>(l->y + 5)));
    EXPECT_FALSE(l->is_open());
    EXPECT_EQ(nullptr, l->focused);
    EXPECT_EQ("", var("v"));
  }
}

TEST_F(ListTest, ArrowsLockOnlyForNoRowsOrFewerItemsThanRows) {
  struct Case {
    const char* value;
    int locked;
  };
  // Case stores a bare pointer, so this string has to outlive the loop and stay unchanged once
  // c_str() is taken.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "item" + std::to_string(i) + ";";
  for (const Case& c : {Case{"a", 1}, Case{"a;b;c", 0}, Case{"", 1}, Case{many.c_str(), 0}}) {
    // With four rows asked for, no items or one item lock both arrows; three or thirty leave them
    // free.
    CList* l = list(c.value, 4);
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(c.locked, l->up_scrl->locked) << c.value;
    EXPECT_EQ(c.locked, l->dn_scrl->locked) << c.value;
  }
}

TEST_F(ListTest, EnterOpensSubmitWritesCancelDoesNot) {
  CList* l = list("a;b;c", 3, 1);
  ASSERT_NE(nullptr, l);
  window();
  EXPECT_EQ(&l->focus_info, ask(*l, request(FOCUS_ENTER)));
  EXPECT_TRUE(l->is_open());
  EXPECT_EQ(&item(*l, 0), l->focused);
  EXPECT_EQ(1, item(*l, 0).focus_info.focused);
  // Multiple choice: moving the bar changes nothing, key -1 toggles.
  ask(*l, move(NEXT_IN_FOCUS));
  EXPECT_EQ(&item(*l, 1), l->focused);
  EXPECT_EQ(0, item(*l, 0).focus_info.focused);
  EXPECT_EQ("000", checked(*l));
  ask(*l, key(-1));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, key(-1));
  // The bar went from a to b and c, with one toggle on each of the last two.
  EXPECT_EQ("011", checked(*l));
  // Cancel closes without writing, showing again what the list held.
  EXPECT_EQ(&l->focus_info, ask(*l, request(FOCUS_CANCEL)));
  EXPECT_FALSE(l->is_open());
  EXPECT_EQ(nullptr, l->focused);
  EXPECT_EQ("", var("v"));
  EXPECT_EQ("000", checked(*l));
  // Submit writes the checked values joined by ";".
  ask(*l, request(FOCUS_ENTER));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, key(-1));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, key(-1));
  // The same moves lead to the same marks, which shows that reopening puts the bar back on the
  // first item.
  EXPECT_EQ("011", checked(*l));
  EXPECT_EQ(nullptr, ask(*l, request(FOCUS_SUBMIT)));
  EXPECT_FALSE(l->is_open());
  EXPECT_EQ("b;c", var("v"));
  // Nothing checked writes the empty text.
  ask(*l, request(FOCUS_ENTER));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, key(-1));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, key(-1));
  // The list reopened with b and c still checked, so the same toggles now clear them.
  EXPECT_EQ("000", checked(*l));
  ask(*l, request(FOCUS_SUBMIT));
  EXPECT_EQ("", var("v"));
}

// With a single choice the mark moves with the bar. Opening puts the bar on a and so drops the c
// taken from the variable, and two moves from b stop at c instead of wrapping round to a.
TEST_F(ListTest, SingleChoiceFollowsTheBar) {
  ASSERT_GE(VarlibWrite(scope, "v", "c"), 0);
  CList* l = list("a;b;c", 3, 0);
  ASSERT_NE(nullptr, l);
  window();
  EXPECT_EQ("001", checked(*l));
  ask(*l, request(FOCUS_ENTER));
  EXPECT_EQ("100", checked(*l));
  ask(*l, move(NEXT_IN_FOCUS));
  EXPECT_EQ("010", checked(*l));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, move(NEXT_IN_FOCUS));
  EXPECT_EQ(&item(*l, 2), l->focused);
  EXPECT_EQ("001", checked(*l));
  ask(*l, move(PREV_IN_FOCUS));
  ask(*l, request(FOCUS_SUBMIT));
  EXPECT_EQ("b", var("v"));
}

// Key -2 goes back to the marks made from the variable, not to an empty selection: "010" becomes
// "110", then "100" through the two toggles, and "010" again.
TEST_F(ListTest, ClearRestoresTheItemsAsBuilt) {
  ASSERT_GE(VarlibWrite(scope, "v", "b"), 0);
  CList* l = list("a;b;c", 3, 1);
  ASSERT_NE(nullptr, l);
  window();
  ask(*l, request(FOCUS_ENTER));
  ask(*l, key(-1));
  ask(*l, move(NEXT_IN_FOCUS));
  ask(*l, key(-1));
  EXPECT_EQ("100", checked(*l));
  ask(*l, key(-2));
  EXPECT_EQ("010", checked(*l));
}

// One touch on a closed list does three things: it opens the list, puts the bar on the item and
// toggles it. The second touch finds the list open and takes the mark away.
TEST_F(ListTest, TouchOnAnItemTogglesIt) {
  CList* l = list("a;b;c", 3, 1);
  ASSERT_NE(nullptr, l);
  window();
  CListItem& second = item(*l, 1);
  second.sync_rect();
  // Items lie in the list's block.
  const auto tx = static_cast<int16_t>(l->block->x + second.x + 2);
  const auto ty = static_cast<int16_t>(l->block->y + second.y + second.height / 2);
  EXPECT_EQ(&l->focus_info, ask(*l, touch(tx, ty)));
  EXPECT_TRUE(l->is_open());
  EXPECT_EQ(&second, l->focused);
  EXPECT_EQ("010", checked(*l));
  ask(*l, touch(tx, ty));
  EXPECT_EQ("000", checked(*l));
}

TEST_F(ListTest, OpenListDrawsItsBarAndCheckedItemsInverted) {
  ASSERT_GE(VarlibWrite(scope, "v", "b"), 0);
  CList* l = list("a;b;c", 3, 1);
  ASSERT_NE(nullptr, l);
  CDrawWin& w = window();
  ASSERT_EQ(0, l->draw(COLOR_WHITE, w));
  CListItem& a = item(*l, 0);
  CListItem& b = item(*l, 1);
  const int bx = l->block->x;
  const int by = l->block->y;
  const int plain = ink(bx + a.x, by + a.y, a.width, a.height);
  const int inverted = ink(bx + b.x, by + b.y, b.width, b.height);
  // An inverted item fills its box and leaves the characters blank, so it has far more ink than a
  // plain one; the factor 3 keeps the test independent of the exact glyphs.
  EXPECT_GT(inverted, 3 * plain);
  ask(*l, request(FOCUS_ENTER));
  // Ink from the first draw would otherwise remain and could pass for the bar.
  HmiCanvClear(&canvas_, COLOR_WHITE);
  ASSERT_EQ(0, l->draw(COLOR_WHITE, w));
  // The bar round the first item.
  EXPECT_EQ(COLOR_BLACK, pixel(bx + a.x, by + a.y + a.height / 2));
  EXPECT_EQ(COLOR_BLACK, pixel(bx + a.x + a.width - 1, by + a.y + a.height / 2));
}

TEST_F(ListTest, PopUpThatFitsNeitherSideGoesOverTheWindowCutToWholeLines) {
  std::string many;
  for (int i = 0; i < 20; ++i) many += "item" + std::to_string(i) + ";";
  WidgetRecords r;
  r.list(1, 0, "v", many.c_str());
  // The constructor takes the record without its leading tag byte.
  const std::vector<uint8_t> rec(r.bytes().begin() + 1, r.bytes().end());
  auto l = CList::ctor2(nullptr, rec, 1);
  ASSERT_NE(nullptr, l) << rnm_glob->err.rnm_errno;
  CDrawWin& w = window(60);
  CDrawable head;
  head.x = head.x_glob = 10;
  head.y = head.y_glob = 20;
  head.width = 80;
  head.height = 20;
  l->set_pos(head, w);
  const int h = l->line_height();
  const int f = l->get_max_frame();
  EXPECT_EQ(4, l->y);
  // 52 is the 60 given to window() less twice the 4 expected for y. Integer division drops a
  // partial line: with h 15 and f 2, 48 / 15 gives 3 lines and a height of 49.
  EXPECT_EQ(h * ((52 - 2 * f) / h) + 2 * f, l->height);
  EXPECT_EQ(0, (l->height - 2 * f) % h);
  EXPECT_GE(l->width, 80 - 10);
  // Room below: under the field.
  head.y = head.y_glob = 2;
  head.height = 10;
  auto few = CList::ctor2(nullptr, std::vector<uint8_t>(rec.begin(), rec.end()), 1);
  ASSERT_NE(nullptr, few);
  // The record still holds twenty items; lowering the count makes the pop-up short enough to fit
  // below the field. That field ends at 2 + 10 = 12, so the list starts at 13.
  few->items = 2;
  few->set_pos(head, w);
  EXPECT_EQ(13, few->y);
  EXPECT_EQ(2 * h + 2 * f, few->height);
}

}  // namespace
