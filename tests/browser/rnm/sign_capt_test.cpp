// The signature box: its size and capture area, a variable without an image
// left so, and a stored image shown cropped, or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "browser/rnm/CSignCapt.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/field_fixture.h"

using namespace zuk::rnm;

namespace {

class SignCaptTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    declare("sig", TML_VAR_OPAQUE, nullptr);
  }
  std::unique_ptr<CBlock> box_block(uint8_t frame = 1) {
    FieldRec f;
    f.type = INP_SIGNATURE;
    f.var = "sig";
    f.border = f.focus_border = frame;
    BodyRecords b = open_block();
    input(b, f);
    return block_of(b);
  }
  static CSignCapt& box(CBlock& block) { return dynamic_cast<CSignCapt&>(*block.items.at(0)); }
  static std::vector<uint8_t> stored() {
    auto v = VarlibRead(rnm_glob->scope, "sig");
    const auto* o = v ? static_cast<const tml_opaque*>(*v) : nullptr;
    return o != nullptr ? std::vector<uint8_t>(o->bytes, o->bytes + o->length) : std::vector<uint8_t>{};
  }
  static void store(const std::vector<uint8_t>& bytes) {
    const tml_opaque o{static_cast<uint16_t>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
    ASSERT_LE(0, VarlibWrite(rnm_glob->scope, "sig", &o));
  }
  // Inked pixels of the capture area.
  int inked(const CSignCapt& s) const {
    const rnm_input& in = s.base->input();
    int n = 0;
    for (int yy = in.y; yy < in.y + in.h; ++yy)
      for (int xx = in.x; xx < in.x + in.w; ++xx) n += pixel(xx, yy) == COLOR_BLACK ? 1 : 0;
    return n;
  }
};

// An unsigned box leaves its variable without a value (no blank image), so
// that a page can tell it was not signed.
TEST_F(SignCaptTest, AutomaticBoxLeavesAnUnsignedVariableWithoutValue) {
  auto block = box_block();
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  CSignCapt& s = box(*block);
  EXPECT_EQ(120, s.width);
  EXPECT_EQ(60, s.height);
  ASSERT_EQ(1u, rnm_glob->inputs.size());
  ASSERT_EQ(0, draw(*block));
  const rnm_input& in = s.base->input();
  EXPECT_EQ(s.x + 1, in.x);
  EXPECT_EQ(s.y + 1, in.y);
  EXPECT_EQ(118, in.w);
  EXPECT_EQ(58, in.h);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(0, inked(s));
}

TEST_F(SignCaptTest, StoredImagesByRefreshAndLength) {
  // A 200 x 100 image, all ink.
  std::vector<uint8_t> big{0, 200, 0, 100, 0, 1};
  big.resize(6 + 25 * 100, 0xFF);
  std::vector<uint8_t> short_rows = big;
  short_rows.resize(6 + 25 * 99);
  const std::vector<uint8_t> five{0, 1, 0, 1, 0};
  struct Case {
    const char* label;
    const std::vector<uint8_t>* value;
    int refresh;
    int ink;           // inked pixels of the 118 x 58 area
    std::size_t kept;  // the variable's length after the draw
  };
  const Case cases[] = {
      {"shown cropped", &big, 1, 118 * 58, big.size()},
      {"not shown", &big, 0, 0, big.size()},
      {"header promises more", &short_rows, 1, 0, short_rows.size()},
      {"five bytes kept", &five, 1, 0, five.size()},
  };
  for (const Case& c : cases) {
    auto block = box_block();
    ASSERT_NE(nullptr, block);
    CSignCapt& s = box(*block);
    store(*c.value);
    s.base->input().refresh = c.refresh;
    ASSERT_EQ(0, draw(*block)) << c.label;
    EXPECT_EQ(c.ink, inked(s)) << c.label;
    EXPECT_EQ(c.kept, stored().size()) << c.label;
    if (c.kept == c.value->size()) {
      EXPECT_EQ(*c.value, stored()) << c.label;
    }
  }
}

TEST_F(SignCaptTest, VariableThatIsNotOpaque) {
  declare("str", TML_VAR_STRING, "x");
  FieldRec f;
  f.type = INP_SIGNATURE;
  f.var = "str";
  BodyRecords b = open_block();
  input(b, f);
  auto block = block_of(b);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(RNM_ERR_VARLIB, draw(*block));
}

}  // namespace
