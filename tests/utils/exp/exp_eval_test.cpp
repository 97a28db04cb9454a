// Values, precedence and failures of expressions without a store.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "utils/exp/exp.h"

namespace {

// The result text, or nullopt when the evaluation fails.
std::optional<std::string> eval(const std::string& expr) {
  char out[256];
  // The filling lets the failure branch see whether anything was written to the start of the
  // buffer.
  std::memset(out, '#', sizeof out);
  const int rc = exp_cmd_line(expr.c_str(), out, sizeof out, nullptr);
  if (rc < 0) {
    EXPECT_EQ(EXP_ERR_EVALUATION, rc) << expr;
    EXPECT_EQ('#', out[0]) << "no partial result for " << expr;
    return std::nullopt;
  }
  // The returned length includes the terminator, so the result "3" returns 2.
  EXPECT_EQ(static_cast<int>(std::strlen(out)) + 1, rc) << expr;
  return std::string(out);
}

struct Case {
  const char* expr;
  const char* result;  // null: the evaluation fails
};

// Without this overload googletest would print the raw bytes of the struct, which are just two
// pointers.
void PrintTo(const Case& c, std::ostream* os) { *os << testing::PrintToString(c.expr); }

class ExpValue : public ::testing::TestWithParam<Case> {};

TEST_P(ExpValue, Evaluates) {
  const Case& c = GetParam();
  const auto got = eval(c.expr);
  if (c.result == nullptr) {
    EXPECT_FALSE(got.has_value()) << c.expr << " gave " << got.value_or("");
  } else {
    EXPECT_EQ(std::optional<std::string>(c.result), got) << c.expr;
  }
}

// Fractions are kept during the calculation and cut toward zero at the end: 2.5 * 2 gives 5, while
// -3.9 gives -3. A result of -0.5 must come out as "0" without a minus sign. Equal operators group
// from the left, so 10 - 4 - 3 is 6 - 3.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ExpValue,
    ::testing::Values(Case{"7 / 2", "3"}, Case{"-7 / 2", "-3"}, Case{"3.9", "3"}, Case{"-3.9", "-3"},
                      Case{"-0.5", "0"}, Case{"1 + 2 * 3", "7"}, Case{"(1 + 2) * 3", "9"},
                      Case{"10 - 4 - 3", "3"}, Case{"100 / 10 / 5", "2"}, Case{"- - 4 + +2", "6"},
                      Case{"2.5 * 2", "5"}, Case{".5 * 4", "2"}, Case{"5. + 1", "6"}, Case{"0.1 * 30", "3"},
                      Case{"2147483647", "2147483647"}, Case{"-2147483647 - 1", "-2147483648"},
                      Case{"/* note */ 3 // rest of the line", "3"}, Case{"1 +\n 2 // a\n * 3", "7"}));

// Powers group from the right, so 2 ** 3 ** 2 is 2 ** 9 = 512, and they bind tighter than a
// leading minus, so -2 ** 2 is -(4). The exponent may carry its own sign: 2 ** -1 * 8 is 0.5 * 8.
// The literal 1e400 is beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(
    PowersAndExponents, ExpValue,
    ::testing::Values(Case{"2 ** 10", "1024"}, Case{"2 ** 3 ** 2", "512"}, Case{"-2 ** 2", "-4"},
                      Case{"2 ** -1 * 8", "4"}, Case{"9 ** 0.5", "3"}, Case{"1.5e2", "150"},
                      Case{"1.5E+2", "150"}, Case{"15e-1 * 2", "3"}, Case{"2e0", "2"}, Case{"1e", nullptr},
                      Case{"1e+", nullptr}, Case{"1e400", nullptr}));

// Adding 0.5 to the logarithms keeps a result slightly below 3 from being cut to 2. The factor
// 4000 makes the fraction of atan2(1, 1) visible: 0.78539... becomes 3141. A NaN fails as a final
// result, though it may serve as a condition.
INSTANTIATE_TEST_SUITE_P(
    Functions, ExpValue,
    ::testing::Values(Case{"sqrt(16)", "4"}, Case{"sqrt(16, 2)", nullptr}, Case{"sqrt()", nullptr},
                      Case{"atan2(1, 1) * 4000", "3141"}, Case{"atan2(1)", nullptr}, Case{"fmod(7, 3)", "1"},
                      Case{"fabs(-3)", "3"}, Case{"log10(1000) + 0.5", "3"}, Case{"log(exp(3)) + 0.5", "3"},
                      Case{"cos(0) + sin(0) + tan(0)", "1"}, Case{"cosh(0) + sinh(0) + tanh(0)", "1"},
                      Case{"acos(1) + asin(0) + atan(0)", "0"}, Case{"sqrt(sqrt(256))", "4"},
                      Case{"fmod(atan2(0, 1) + 10, 4)", "2"}, Case{"foo(1)", nullptr},
                      Case{"sqrt(-1)", nullptr}, Case{"sqrt (16)", "4"}));

// Comparisons give 0 or 1 and chain from the left: 3 > 2 > 0 is 1 > 0. Conditionals group from the
// right; grouped from the left, 1 ? 2 : 0 ? 3 : 4 would be 2 ? 3 : 4 and give 3 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Logic, ExpValue,
    ::testing::Values(Case{"1 < 2 == 1", "1"}, Case{"2 <= 1", "0"}, Case{"3 > 2 > 0", "1"},
                      Case{"2 >= 2", "1"}, Case{"4 != 4", "0"}, Case{"!0 + !5", "1"}, Case{"!!7", "1"},
                      Case{"3 && 0 || 2", "1"}, Case{"0 && 5", "0"}, Case{"0 || 0", "0"},
                      Case{"0 ? 5 : 6", "6"}, Case{"1 ? 2 : 0 ? 3 : 4", "2"}, Case{"0 ? 2 : 0 ? 3 : 4", "4"},
                      // A NaN is not 0, so it is true.
                      Case{"sqrt(-1) ? 1 : 2", "1"},
                      // Every operand is evaluated: a division by zero on the
                      // side not taken still fails.
                      Case{"0 && 1 / 0", nullptr}, Case{"1 ? 2 : 1 / 0", nullptr}));

// The text is evaluated behind "res12042011 = ", which binds tighter than a comma, so the part
// before the first comma is the result. Later parts still run and may assign the result name, as
// in the case that gives 7. An unset name starts at 0. Assigned values keep their fraction: 9 +
// 4.5 is 13.5 and prints 13.
INSTANTIATE_TEST_SUITE_P(
    Assignments, ExpValue,
    ::testing::Values(Case{"x = 4, x * x", "4"}, Case{"x", "0"}, Case{"res12042011", "0"},
                      Case{"z += 5 * 2", "10"}, Case{"a = (b = 6) * 2", "12"}, Case{"a = b = 3", "3"},
                      Case{"a = 10, a -= 4", "10"}, Case{"(a = 10, 1) ", nullptr}, Case{"a = 9, a /= 2", "9"},
                      Case{"(a = 9) + (a /= 2)", "13"}, Case{"(a = 3) + (a *= 4)", "15"},
                      Case{"1, res12042011 = 7", "7"}, Case{"x /= 0", nullptr}, Case{"1 ? y = 2 : 3", "2"}));

// Results outside the 32-bit integer range fail instead of wrapping, and an assignment needs a
// name on its left side.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExpValue,
    ::testing::Values(Case{"1 / 0", nullptr}, Case{"1 / (2 - 2)", nullptr}, Case{"", nullptr},
                      Case{"(1", nullptr}, Case{"1 +", nullptr}, Case{"1 2", nullptr}, Case{"1)", nullptr},
                      Case{"1 ? 2", nullptr}, Case{"a.b", nullptr}, Case{"3 @ 4", nullptr},
                      Case{"3 /* open", nullptr}, Case{"2147483647 + 1", nullptr},
                      Case{"-2147483648 - 1", nullptr}, Case{"1 = 2", nullptr}, Case{"2 ** = 3", nullptr}));

TEST(ExpCmdLine, NeedsRoomForTheResultAssignment) {
  // "res12042011 = " and the terminator must fit beside the expression.
  char out[64];
  std::memset(out, '#', sizeof out);
  // The prefix has 14 characters, the expression 3 and the terminator 1, which makes 18. Room of
  // exactly that size is still refused; 19 is the smallest that works here.
  EXPECT_EQ(EXP_ERR_EVALUATION, exp_cmd_line("1+1", out, 18, nullptr));
  EXPECT_EQ('#', out[0]);
  EXPECT_EQ(2, exp_cmd_line("1+1", out, 19, nullptr));
  EXPECT_STREQ("2", out);
  EXPECT_EQ(EXP_ERR_EVALUATION, exp_cmd_line(nullptr, out, sizeof out, nullptr));
  EXPECT_EQ(EXP_ERR_EVALUATION, exp_cmd_line("1", nullptr, 64, nullptr));
}

TEST(ExpCmdLine, ResultsDoNotLeakIntoTheNextEvaluation) {
  EXPECT_EQ(std::optional<std::string>("5"), eval("x = 5"));
  // Variables last for one call, so the 5 assigned to x before is gone.
  EXPECT_EQ(std::optional<std::string>("0"), eval("x"));
}

}  // namespace
