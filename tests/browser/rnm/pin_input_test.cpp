// The PIN field: its record, its width of six asterisks, and the text the
// engine hands over, shown for one redraw after the lock.
#include <gtest/gtest.h>

#include "browser/rnm/CPinInput.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/field_fixture.h"

using namespace zuk::rnm;

namespace {

using PinInputTest = FieldTest;

// Writes the mark as 12 in place of the accepted 11; that one bad record fails the whole block, so
// no block comes back.
TEST_F(PinInputTest, RecordMarkOtherThanElevenIsRefused) {
  BodyRecords b = open_block();
  pin_input(b, FieldRec{}, 12);
  EXPECT_EQ(nullptr, block_of(b));
  EXPECT_EQ(RNM_ERR_RUNTIME, rnm_glob->err.rnm_errno);
}

TEST_F(PinInputTest, EmptyUntilTheEngineHandsOverItsText) {
  FieldRec f;
  f.border = 1;
  f.focus_border = 2;
  BodyRecords b = open_block();
  pin_input(b, f);
  auto block = block_of(b);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  auto& pin = dynamic_cast<CPinInput&>(*block->items.at(0));
  const rnm_input& in = pin.base->input();
  EXPECT_EQ(INP_PINENTRY, in.type);
  EXPECT_TRUE(in.varname.empty());
  ASSERT_EQ(1u, rnm_glob->inputs.size());
  EXPECT_EQ(pin.base.get(), rnm_glob->inputs[0]);
  // The focus border of 2, not the plain border of 1, is counted on both sides, which adds 4 to
  // the six asterisks.
  EXPECT_EQ(6 * text_width("*") + 2 * 2, pin.width);
  EXPECT_EQ("******", pin.txt);

  ASSERT_EQ(0, draw(*block));
  // The first draw replaces the asterisks with the engine's text, still empty here.
  EXPECT_EQ("", pin.txt);
  ASSERT_EQ(0, pin.base->set_text("****"));
  ASSERT_EQ(0, draw(*block));
  // The lock lets exactly the next draw show the text; the one after clears it again.
  pin.base->lock_text(1);
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("****", pin.txt);
  ASSERT_EQ(0, draw(*block));
  EXPECT_EQ("", pin.txt);
}

}  // namespace
