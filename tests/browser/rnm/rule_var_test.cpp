// Horizontal rules and rendered variables laid out in a block.
#include <gtest/gtest.h>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CHr.h"
#include "browser/rnm/CRendVar.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/services/services.h"
#include "tests/browser/rnm/layout_fixture.h"
#include "varlib/varlib.h"

using namespace zuk::rnm;

namespace {

// Adds a variable store with the scope of "svc" to the layout fixture, as rendered variables look
// up their names through `rnm_glob->scope`.
class RuleVarTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    ASSERT_EQ(0, VarlibInit(0));
    service_set_current_id("svc");
    auto scope = VarlibCreateScope("svc");
    ASSERT_TRUE(scope.ok());
    rnm_glob->scope = *scope;
  }
  void TearDown() override {
    // The record holds a scope that belongs to the store, so it is reset before the store closes.
    rnm_glob->reset();
    VarlibClose();
    service_set_current_id(nullptr);
    LayoutTest::TearDown();
  }
  // The outer block of `body`, laid out `w` wide.
  std::unique_ptr<CBlock> laid_out(const BodyRecords& body, int16_t w, int* bottom = nullptr) {
    CLoader& loader = read(body);
    EXPECT_EQ(LDR_BLOCK, loader.get_next_obj_type());
    auto block = CBlock::ctor(nullptr, LDR_UNKNOWN, alignAuto, COLOR_TRANSP);
    EXPECT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
    if (block) {
      // position() returns a negative error code when layout fails, so `bottom` carries either
      // that or a normal result. It stays untouched if the block couldn't be built.
      const int rc = block->position(0, 0, w);
      if (bottom != nullptr) *bottom = rc;
    }
    return block;
  }
  // Opens a block whose frame is zero but for the left side; the caller adds the content and
  // closes it with end().
  static BodyRecords with_frame(uint16_t left) {
    BodyRecords body;
    body.block(0, {0, 0, 0, left, 0, 0, 0, 0});
    return body;
  }
  static BodyRecords& var(BodyRecords& body, const char* name, uint16_t width = 0xFFFF) {
    body.u8(SCR_TAG_GETVAR).format(1, 255, 0, 3 << 3, 0, width, 0xFFFF).str(name).u8(VALREF_UNSPECIFIED);
    return body;
  }
};

TEST_F(RuleVarTest, RuleWidths) {
  struct Case {
    uint16_t width;
    int16_t x, w;
  };
  // A left frame of 10 in a width of 210 leaves 200. An unset width fills it, and narrower rules
  // are centred: 50 % is 100 wide at 10 + (200 - 100) / 2 = 60, and 80 pixels start at 10 + (200 -
  // 80) / 2 = 70.
  const Case cases[] = {{0xFFFF, 10, 200}, {0x4032, 60, 100}, {80, 70, 80}};
  for (const Case& c : cases) {
    BodyRecords body = with_frame(10);
    body.hr(c.width, 0xFFFF).end();
    auto block = laid_out(body, 210);
    ASSERT_NE(nullptr, block);
    const CDrawable& rule = *block->items[0];
    EXPECT_EQ(c.x, rule.x) << c.width;
    EXPECT_EQ(c.w, rule.width) << c.width;
    EXPECT_EQ(1, rule.height) << c.width;
  }
  // On a print screen an unset thickness becomes 2 instead of 1.
  rnm_glob->scrtype = PRINT_SCREEN;
  BodyRecords body = with_frame(0);
  body.hr(0xFFFF, 0xFFFF).end();
  auto block = laid_out(body, 200);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(2, block->items[0]->height);
}

TEST_F(RuleVarTest, RuleEndsTheLineOfTextAround) {
  BodyRecords body = with_frame(0);
  body.text("before").hr(0xFFFF, 3).text("after").end();
  int bottom = 0;
  auto block = laid_out(body, 200, &bottom);
  ASSERT_NE(nullptr, block);
  const auto& before = static_cast<const CFormattedText&>(*block->items[0]);
  CDrawable& rule = *block->items[1];
  const auto& after = static_cast<const CFormattedText&>(*block->items[2]);
  const CDrawable& first = *before.units[0];
  const CDrawable& last = *after.units[0];
  // The rule starts under the line that "before" ends, and "after" opens a new line at the left
  // edge, 3 pixels further down.
  EXPECT_EQ(first.y + first.height, rule.y);
  EXPECT_EQ(rule.y + 3, last.y);
  EXPECT_EQ(0, last.x);
  EXPECT_EQ(last.y + last.height, block->height);
  min_max_width mmw;
  ASSERT_EQ(0, rule.min_max_width(mmw));
  // A rule of unset width asks for no width of its own, so it can't widen the block around it, but
  // it does ask for a line break before it.
  EXPECT_EQ(0, mmw.max_width);
  EXPECT_EQ(1, mmw.br_before);
}

TEST_F(RuleVarTest, VariableShowsItsValueAtEachLayout) {
  const char* one = "one";
  ASSERT_EQ(0, VarlibAddToScope(rnm_glob->scope, "v", TML_VAR_STRING, one, TML_VAR_STRING, 24, 256, nullptr));
  BodyRecords body = with_frame(0);
  var(body, "v").end();
  auto block = laid_out(body, 200);
  ASSERT_NE(nullptr, block);
  auto& rv = static_cast<CRendVar&>(*block->items[0]);
  ASSERT_EQ(1u, rv.units.size());
  EXPECT_EQ("one", static_cast<const CTxtUnit&>(*rv.units[0]).txt);
  ASSERT_EQ(0, VarlibWrite(rnm_glob->scope, "v", "two\nlines"));
  // The same block is laid out again without being rebuilt, so the value must be read in
  // position(). Two units instead of three show that the old ones are dropped, and the newline
  // puts the second on a lower line.
  ASSERT_LE(0, block->position(0, 0, 200));
  ASSERT_EQ(2u, rv.units.size());
  EXPECT_EQ("two", static_cast<const CTxtUnit&>(*rv.units[0]).txt);
  EXPECT_GT(rv.units[1]->y, rv.units[0]->y);
}

TEST_F(RuleVarTest, MissingVariableFailsLayoutButNotAPixelWidth) {
  BodyRecords body = with_frame(0);
  var(body, "nope").end();
  int bottom = 0;
  auto block = laid_out(body, 200, &bottom);
  ASSERT_NE(nullptr, block);
  // Building the block succeeds; the missing name first shows as an error when the block is laid
  // out.
  EXPECT_EQ(RNM_ERR_VARLIB, bottom);
  min_max_width mmw;
  EXPECT_EQ(RNM_ERR_VARLIB, block->items[0]->min_max_width(mmw));

  BodyRecords fixed = with_frame(0);
  var(fixed, "nope", 80).end();
  auto other = laid_out(fixed, 200);
  ASSERT_NE(nullptr, other);
  // With a width of 80 pixels the answer is known without the value, so the missing variable isn't
  // an error here.
  ASSERT_EQ(0, other->items[0]->min_max_width(mmw));
  EXPECT_EQ(80, mmw.min_width);
  EXPECT_EQ(80, mmw.max_width);
}

}  // namespace
