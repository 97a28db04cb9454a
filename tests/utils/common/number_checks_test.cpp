#include <gtest/gtest.h>

#include "utils/common/long_str_overflow.h"
#include "utils/common/luhn.h"
#include "utils/common/pan_mask.h"

namespace {

TEST(Luhn, CheckDigits) {
  EXPECT_EQ(3, calculate_luhn("7992739871", 10));
  EXPECT_EQ(3, calculate_luhn("79927398713", 10));  // only the first len digits
  EXPECT_EQ(6, calculate_luhn("453201511283036", 15));
  EXPECT_EQ(0, calculate_luhn("0", 1));
  EXPECT_EQ(8, calculate_luhn("1", 1));
  EXPECT_EQ(3, calculate_luhn("7992 7398 71", 12));  // blanks do not count
  EXPECT_EQ(3, calculate_luhn("7992739871", 99));    // stops at the end of the text
  EXPECT_EQ(0, calculate_luhn(nullptr, 4));
}

// A card number as traces show it: never more than its first six and last
// four digits, and none of a short number or of a text that is not one.
TEST(PanMasked, ShowsAtMostTheFirstSixAndLastFourDigits) {
  struct Case {
    const char* digits;
    const char* shown;
  };
  const Case cases[] = {
      {"4761739001010119", "476173******0119"},
      {"4761739001010119123", "476173*********9123"},
      {"4761739001011", "476173***1011"},  // the shortest shown: three hidden
      {"476173900101", "************"},    // two would stay hidden
      {"476173900", "*********"},          // under ten: the first and last overlap
      {"D4761739001010119", "*****************"},  // a track starting with its separator
      {"47617390010101A9", "****************"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, pan_masked(c.digits)) << c.digits;
}

TEST(LongStrOverflow, ExactThirtyTwoBitNumbers) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"2147483648", 1},  {"2147483647", 0},  {"12a", 1},         {"-2147483648", 0},
      {"-2147483649", 1}, {"+2147483647", 1}, {"02147483647", 1}, {"99999999999999999999", 1},
      {"0", 0},           {"-12", 0},         {"2147483646", 0},  {"12 ", 1},
      {nullptr, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, long_str_overflow(c.text)) << (c.text ? c.text : "null");
}

}  // namespace
