#include <gtest/gtest.h>

#include "utils/common/long_str_overflow.h"
#include "utils/common/luhn.h"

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
