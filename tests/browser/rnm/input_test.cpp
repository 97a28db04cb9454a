// Text, number, date and password fields: their widths, the text they show
// for their variables, the engine's text while editing, their frames, and
// their place in the renderer's inputs list and inside anchors.
#include <gtest/gtest.h>

#include "browser/rnm/CAnchor.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CInput.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/field_fixture.h"
#include "varlib/varlib_access.h"

using namespace zuk::rnm;

namespace {

// Builds blocks from byte records and checks the CInput objects that come out: their widths,
// texts, error codes, pixels and focus. SetUp declares a string, an integer, a date and an opaque
// variable, and a FieldRec binds a field to one of them by name. one() turns such a record into a
// block, field() takes the CInput out of it, and draw() repaints it so that text and pixels can be
// read back. Error codes and the list of inputs live in the shared rnm_glob.
class InputTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    declare("v", TML_VAR_STRING, "abc");
    const int32_t n = 42;
    declare("n", TML_VAR_INT, &n);
    tml_datetime d{};
    d.year = 2024;
    d.month = 2;
    d.day = 29;
    declare("d", TML_VAR_DATE, &d);
    // The struct takes a pointer to non-const bytes, hence the casts; length 2 covers x and y
    // without the literal's terminating zero.
    const tml_opaque o{2, const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>("xy"))};
    declare("o", TML_VAR_OPAQUE, &o);
  }
  // A block holding the one field `f`; null with the error recorded.
  std::unique_ptr<CBlock> one(const FieldRec& f) {
    BodyRecords b = open_block();
    input(b, f);
    return block_of(b);
  }
  // The reference cast throws on an item that is no CInput, and at() throws on a missing index, so
  // a wrong block fails the test instead of being misread.
  static CInput& field(CBlock& block, std::size_t i = 0) { return dynamic_cast<CInput&>(*block.items.at(i)); }
};

// Each case runs with focus borders of 1 and 3, because the width keeps room for that frame on
// both sides although no field is focused here. A number field of size 5 is six zeros wide, so
// with frame 3 it measures 6 x the width of "0" + 6. Size 0 falls back to six characters, or to
// the whole sample string for a date.
TEST_F(InputTest, WidthsByTypeAndSize) {
  struct Case {
    uint8_t type;
    uint8_t size;
    const char* var;
    int chars;           // the width is chars x the width of `unit`
    const char* unit;    // null: the platform's width of `chars` characters
    uint16_t width = 0xFFFF;
  };
  const Case cases[] = {
      {INP_NUMBER, 5, "n", 6, "0"},
      {INP_NUMBER, 0, "n", 6, "0"},
      {INP_DATE, 0, "d", 1, "2999/99/99 99:99:99"},
      {INP_DATE, 4, "d", 4, "0"},
      {INP_PASSWORD, 8, "v", 8, "*"},
      {INP_PASSWORD, 0, "v", 6, "*"},
      {INP_TEXT, 3, "v", 3, nullptr},
      {INP_TEXT, 0, "v", 6, nullptr},
  };
  for (const Case& c : cases) {
    for (uint8_t frame : {uint8_t{1}, uint8_t{3}}) {
      FieldRec f;
      f.type = c.type;
      f.size = c.size;
      f.var = c.var;
      f.focus_border = frame;
      auto block = one(f);
      ASSERT_NE(nullptr, block) << int{c.type} << " " << rnm_glob->err.rnm_errno;
      const int unit = c.unit != nullptr ? text_width(c.unit) : HmiTextGetTextWidth(c.chars, 0);
      // The platform's width already covers all c.chars characters, so the factor drops to 1;
      // otherwise a text field of size 3 would be counted three times over.
      const int chars = c.unit != nullptr ? c.chars : 1;
      EXPECT_EQ(chars * unit + 2 * frame, field(*block).width) << int{c.type} << " size " << int{c.size};
    }
  }
  // A declared width without a size: half the line.
  FieldRec half;
  half.width = 0x4032;
  auto block = one(half);
  ASSERT_NE(nullptr, block);
  // Half of a 240 pixel line; the frame adds nothing on top of a declared width.
  EXPECT_EQ(120, field(*block).width);
}

// What is shown follows the record's initial value, not what SetUp declared: v starts as "abc" and
// n as 42, yet without a value they show "" and "0". A password shows as many stars as its size,
// or six for size 0, so "abcd" does not give away its length; an empty one shows none.
TEST_F(InputTest, ShownTextByType) {
  struct Case {
    uint8_t type;
    uint8_t size;
    const char* var;
    const char* value;  // the initial value; null: none
    const char* shown;
  };
  const Case cases[] = {
      {INP_PASSWORD, 8, "v", "abcd", "********"},
      {INP_PASSWORD, 0, "v", "abcd", "******"},
      {INP_PASSWORD, 0, "v", "", ""},
      {INP_PASSWORD, 0, "v", nullptr, ""},
      {INP_TEXT, 0, "v", nullptr, ""},
      {INP_TEXT, 0, "v", "hello", "hello"},
      {INP_NUMBER, 0, "n", nullptr, "0"},
      {INP_NUMBER, 0, "n", "1234", "1234"},
      {INP_DATE, 0, "d", "2024/02/29", "2024/02/29"},
      {INP_DATE, 0, "v", "2024/02/29", "2024/02/29"},
      {INP_NUMBER, 0, "v", "77", "77"},
      {INP_DATE, 0, "v", nullptr, ""},
      {INP_SUBMIT, 0, "v", "x", ""},
  };
  for (const Case& c : cases) {
    FieldRec f;
    f.type = c.type;
    f.size = c.size;
    f.var = c.var;
    f.value = c.value;
    auto block = one(f);
    ASSERT_NE(nullptr, block) << c.shown << " " << rnm_glob->err.rnm_errno;
    EXPECT_EQ(c.shown, field(*block).txt) << int{c.type} << " " << (c.value ? c.value : "<none>");
    ASSERT_EQ(0, draw(*block));
    // A redraw sets the text anew, so it has to arrive at the same result as the construction did.
    EXPECT_EQ(c.shown, field(*block).txt);
  }
}

// The refusal comes while the block is built, not at the first draw: one() returns null, and
// rnm_errno tells a variable of an unsuitable type from a name that was never declared.
TEST_F(InputTest, VariablesOfTheWrongType) {
  struct Case {
    uint8_t type;
    const char* var;
    int rc;
  };
  const Case cases[] = {
      {INP_TEXT, "d", RNM_ERR_DATE_VAR_TYPE},  {INP_NUMBER, "d", RNM_ERR_DATE_VAR_TYPE},
      {INP_NUMBER, "o", RNM_ERR_DATE_VAR_TYPE}, {INP_DATE, "o", RNM_ERR_DATE_VAR_TYPE},
      {INP_TEXT, "nothing", RNM_ERR_VARLIB},    {INP_PASSWORD, "nothing", RNM_ERR_VARLIB},
  };
  for (const Case& c : cases) {
    FieldRec f;
    f.type = c.type;
    f.var = c.var;
    EXPECT_EQ(nullptr, one(f)) << c.var;
    EXPECT_EQ(c.rc, rnm_glob->err.rnm_errno) << c.var;
  }
}

TEST_F(InputTest, EngineTextLastsOneRedrawAfterTheLock) {
  FieldRec f;
  f.value = "abc";
  auto block = one(f);
  ASSERT_NE(nullptr, block);
  CInput& in = field(*block);
  CInpBase& base = *in.base;
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("abc", in.txt);
  // As the render manager does: hand over, redraw, lock.
  ASSERT_EQ(0, base.set_text("12"));
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("12", in.txt);
  // The lock arms the return to the variable: the next draw still shows "12", the one after it
  // "abc".
  base.lock_text(1);
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("12", in.txt);
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("abc", in.txt);
  // Unlocked: the variable's value comes back at once.
  ASSERT_EQ(0, base.set_text("9"));
  ASSERT_EQ(0, draw(*block));
  base.lock_text(1);
  // Releasing the lock ends the engine's text early, so a single draw is enough here where the
  // locked case needed two.
  base.lock_text(0);
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("abc", in.txt);
}

TEST_F(InputTest, EmptiedFieldIsPaintedOverWhereOnlyItIsRedrawn) {
  FieldRec f;
  // Without frames, the ink counted below can come from the characters alone.
  f.border = f.focus_border = 0;
  f.value = "abc";
  auto block = one(f);
  ASSERT_NE(nullptr, block);
  CInput& in = field(*block);
  ASSERT_EQ(0, draw(*block));
  const auto ink = [&] {
    int n = 0;
    for (int yy = in.y; yy < in.y + in.height; ++yy)
      for (int xx = in.x; xx < in.x + in.width; ++xx) n += pixel(xx, yy) != COLOR_WHITE ? 1 : 0;
    return n;
  };
  EXPECT_GT(ink(), 0);
  ASSERT_EQ(0, in.base->set_text(""));
  // No clearing of the canvas in between, as for an element's redraw.
  ASSERT_EQ(0, block->draw(COLOR_TRANSP, *target_));
  // The empty text must still fill the field's box; if drawing were skipped for it, the old "abc"
  // would stay on the canvas.
  EXPECT_EQ(0, ink());
}

TEST_F(InputTest, FramesByState) {
  struct Case {
    uint8_t border;
    uint8_t focus_border;
    bool focused;
    int corner_ink;  // pixels inked on the diagonal from the corner, 3 at most
  };
  // A frame of n pixels inks n points of the diagonal: focused with border 2, (0,0) and (1,1) are
  // inked and (2,2) stays white.
  const Case cases[] = {{1, 2, false, 1}, {1, 2, true, 2}, {0, 0, false, 0}, {0, 0, true, 0}};
  for (const Case& c : cases) {
    FieldRec f;
    f.border = c.border;
    f.focus_border = c.focus_border;
    // An empty text keeps characters off the diagonal, so the count measures the frame.
    f.value = "";
    auto block = one(f);
    ASSERT_NE(nullptr, block);
    CInput& in = field(*block);
    if (c.focused) {
      ASSERT_EQ(0, in.select());
    }
    EXPECT_EQ(c.focused ? 1 : 0, in.base->focus_info.focused);
    ASSERT_EQ(0, draw(*block));
    int ink = 0;
    for (int i = 0; i < 3; ++i) ink += pixel(in.x + i, in.y + i) != COLOR_WHITE ? 1 : 0;
    EXPECT_EQ(c.corner_ink, ink) << int{c.border} << " " << c.focused;
  }
}

// Fields enter the list in record order, whether they sit directly in the block or inside an
// anchor. Focus differs: the anchor takes a touch for the fields it holds.
TEST_F(InputTest, InputsJoinTheListAlsoInsideAnchors) {
  BodyRecords b = open_block();
  input(b, FieldRec{});
  FieldRec inner;
  inner.size = 4;
  anchor(b, [&](BodyRecords& r) { input(r, inner); });
  auto block = block_of(b);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  ASSERT_EQ(2u, block->items.size());
  auto& a = dynamic_cast<CAnchor&>(*block->items[1]);
  ASSERT_EQ(1u, a.objs.size());
  auto& in_anchor = dynamic_cast<CInput&>(*a.objs[0]);
  ASSERT_EQ(2u, rnm_glob->inputs.size());
  EXPECT_EQ(field(*block).base.get(), rnm_glob->inputs[0]);
  EXPECT_EQ(in_anchor.base.get(), rnm_glob->inputs[1]);

  // A touch on the field in the anchor takes the anchor; on the other field
  // the field itself.
  auto win = CDrawWin::ctor(0, 0, 240, 240, 1);
  focus_param p;
  p.type = FOCUS_BY_COORD;
  // One pixel inside the field's corner, so the point lies within both the field and the anchor
  // around it.
  p.param.coord = {static_cast<int16_t>(in_anchor.x + 1), static_cast<int16_t>(in_anchor.y + 1)};
  rnm_focus_element* got = nullptr;
  ASSERT_EQ(0, block->set_focus(p, *win, &got));
  EXPECT_EQ(&a.focus_info, got);
  EXPECT_EQ(0, in_anchor.base->focus_info.focused);
  CInput& plain = field(*block);
  p.param.coord = {static_cast<int16_t>(plain.x + 1), static_cast<int16_t>(plain.y + 1)};
  ASSERT_EQ(0, block->set_focus(p, *win, &got));
  EXPECT_EQ(&plain.base->focus_info, got);

  // The fields leave the global list with their block. The references a, in_anchor and plain and
  // the pointer got all lead into that block and must not be used after this.
  block.reset();
  EXPECT_TRUE(rnm_glob->inputs.empty());
}

}  // namespace
