/*
 * Exercises the renderer's small helpers as plain functions, without a renderer fixture: turning a
 * packed length into pixels, copying a C string, joining lists and moving a next-screen record.
 * The edge cases matter most here: an empty string leaves the output pointer alone, and a list or
 * record that was moved from ends up empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>

#include "browser/rnm/rnm_utils.h"

namespace {

TEST(RnmUtils, LengthRule) {
  struct Case {
    int16_t block;
    int16_t auto_len;
    uint16_t value;
    int16_t expected;
  };
  // The top two bits choose the kind: 0x4032 is 01 plus 0x32 = 50, so 200 * 50 / 100 = 100. In the
  // last row 30000 * 16383 / 100 = 4914900, which becomes -300 in 16 bits.
  const Case cases[] = {
      {200, 7, 0x4032, 100},  // 50 % of 200
      {200, 7, 0xFFFF, 7},    // not set
      {200, 7, 0x0032, 50},   // pixels
      {-200, 7, 0x4032, -100},  // truncated toward zero
      {201, 7, 0x4001, 2},
      {200, 7, 0x8005, static_cast<int16_t>(0x8005)},  // a share: the value as it is
      {30000, 7, 0x7FFF, static_cast<int16_t>(30000 * 0x3FFF / 100)},  // 32 bits, then cut to 16
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, calculate_length_value(c.block, c.auto_len, c.value)) << std::hex << c.value;
  }
}

TEST(RnmUtils, BufStrdup) {
  char* out = reinterpret_cast<char*>(&out);  // must stay as it is
  char* const marker = out;
  EXPECT_EQ(1, buf_strdup(&out, ""));
  EXPECT_EQ(marker, out);

  const char text[] = "abc\0def";
  // The count includes the terminator, and the copy stops at the first zero byte.
  EXPECT_EQ(4, buf_strdup(&out, text));
  EXPECT_STREQ("abc", out);
  std::free(out);
}

TEST(RnmUtils, ListMerge) {
  std::list<int> from{1, 2};
  std::list<int> to{0};
  list_merge(from, to);
  EXPECT_EQ((std::list<int>{0, 1, 2}), to);
  EXPECT_TRUE(from.empty());
  list_merge(from, to);
  EXPECT_EQ(3u, to.size());
}

}  // namespace

#include "browser/rnm/rnm_nextsc.h"

namespace {

TEST(RnmUtils, MoveNextScLeavesTheSourceEmpty) {
  NextSc src;
  ASSERT_EQ(0, VarlibValrefSet(&src.uri, VALREF_STRING, "next.tml", 0));
  src.variants.resize(2);
  src.variants[1].key = 5;
  NextSc trg;
  trg.variants.resize(1);
  move_next_sc(&trg, &src);
  EXPECT_EQ(VALREF_STRING, trg.uri.type);
  EXPECT_EQ("next.tml", trg.uri.text);
  // The target's own single variant is replaced, not added to.
  ASSERT_EQ(2u, trg.variants.size());
  EXPECT_EQ(5, trg.variants[1].key);
  EXPECT_EQ(VALREF_UNSPECIFIED, src.uri.type);
  EXPECT_TRUE(src.variants.empty());

  clean_next_sc(&trg);
  EXPECT_FALSE(VarlibIsValrefSpecified(&trg.uri));
  EXPECT_TRUE(trg.variants.empty());
  clean_next_sc(nullptr);
}

}  // namespace
