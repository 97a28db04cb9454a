// The evaluator's diagnoses and the limits of its tables and stacks.
#include <gtest/gtest.h>

#include <string>

#include "utils/exp/exp.h"
#include "utils/exp/exp_evaluator.h"
#include "utils/exp/exp_limits.h"

namespace {

// Evaluates with the module's evaluator; the diagnosis, or "" on success.
std::string diagnose(const std::string& text) {
  // The diagnosis lives in the shared evaluator and the next evaluation replaces it, so it is read
  // right after the call and returned as a copy. Return code and message must agree on whether
  // there was an error.
  const int rc = evaluateExpression(text.c_str());
  const std::string& message = exp_evaluator().error().message;
  if (rc == 0) {
    EXPECT_EQ("", message) << text;
    return "";
  }
  EXPECT_NE("", message) << text;
  return message;
}

// "v0 + v1 + ..." with n distinct names.
std::string names_sum(int n) {
  // The first name is written unconditionally, so n must be at least 1; 3 gives "v0 + v1 + v2".
  std::string text = "v0";
  for (int i = 1; i < n; ++i) text += " + v" + std::to_string(i);
  return text;
}

std::string calls_atan2(int args) {
  std::string text = "atan2(1";
  for (int i = 1; i < args; ++i) text += ",1";
  return text + ")";
}

// Goes through exp_cmd_line, which adds the assignment to the result name, whereas diagnose passes
// the text on as it is.
bool evaluates(const std::string& expr) {
  char out[4096];
  return exp_cmd_line(expr.c_str(), out, sizeof out, nullptr) > 0;
}

TEST(ExpDiagnosis, MessagesOfSemanticErrors) {
  EXPECT_EQ("Divide by Zero", diagnose("1 / 0"));
  EXPECT_EQ("Divide by Zero", diagnose("x = 1, x /= 0"));
  EXPECT_EQ("Unknown Function", diagnose("nosuch(1)"));
  EXPECT_EQ("Wrong Number of Arguments", diagnose("sqrt(16, 2)"));
  EXPECT_EQ("Wrong Number of Arguments", diagnose("fmod(1)"));
  EXPECT_EQ(ExpEvaluator::kSemanticError, evaluateExpression("1 / 0"));
}

TEST(ExpDiagnosis, MessagesOfSyntaxErrors) {
  EXPECT_EQ("Unexpected ')'", diagnose("1 + )"));
  EXPECT_EQ("Unexpected input", diagnose("1 +"));
  EXPECT_EQ("Missing ')'", diagnose("(1 + 2"));
  EXPECT_EQ("Missing ':'", diagnose("1 ? 2 3"));
  EXPECT_EQ("Unexpected '@'", diagnose("1 @ 2"));
  EXPECT_EQ("Missing '*/'", diagnose("1 /* open"));
  EXPECT_EQ(ExpEvaluator::kSyntaxError, evaluateExpression("1 +"));
}

TEST(ExpDiagnosis, KeepsTheFirstErrorWithItsPlace) {
  // Line and column count from 1: the '@' follows two blanks on the second line. The division by
  // zero behind it must not replace the first error.
  EXPECT_EQ("Unexpected '@'", diagnose("1 +\n  @ / 0"));
  EXPECT_EQ(2, exp_evaluator().error().line);
  EXPECT_EQ(3, exp_evaluator().error().column);
  EXPECT_EQ("", diagnose("2 * 3"));  // a new evaluation clears it
}

TEST(ExpLimits, SymbolTableHoldsThirtyTwoNames) {
  EXPECT_EQ("", diagnose(names_sum(32)));
  // The table is still filled after the evaluation, so its entries can be inspected here.
  EXPECT_EQ(32u, exp_evaluator().symbols().symbols().size());
  EXPECT_EQ("Symbol Table Full", diagnose(names_sum(33)));
  // The result takes one entry, so an "exp:" value may name 31 variables.
  EXPECT_TRUE(evaluates(names_sum(31)));
  // Here 32 names and the result name would need 33 entries.
  EXPECT_FALSE(evaluates(names_sum(32)));
  EXPECT_FALSE(evaluates(names_sum(33)));
  // Repeated names take one entry each.
  EXPECT_TRUE(evaluates(names_sum(31) + " + v0 + v30"));
}

TEST(ExpLimits, SymbolsStaySortedByName) {
  // The names are met out of order, and beta is read without being assigned, yet it gets an entry
  // too.
  ASSERT_EQ("", diagnose("zeta = 3, alpha = 1, mid = 2, beta"));
  const auto& symbols = exp_evaluator().symbols().symbols();
  ASSERT_EQ(4u, symbols.size());
  EXPECT_EQ("alpha", symbols[0].name);
  EXPECT_EQ("beta", symbols[1].name);
  EXPECT_EQ("mid", symbols[2].name);
  EXPECT_EQ("zeta", symbols[3].name);
  EXPECT_EQ(2, exp_evaluator().symbols().find("mid")->value);
}

TEST(ExpLimits, ArgumentStackHolds128Arguments) {
  // The count is compared with what atan2 takes after the arguments have been read, so 128
  // arguments give the count error and one more fills the stack first.
  EXPECT_EQ("Wrong Number of Arguments", diagnose(calls_atan2(128)));
  EXPECT_EQ("Argument Stack Full", diagnose(calls_atan2(129)));
  // Arguments of calls still being read share the stack.
  std::string nested = "atan2(1, atan2(1, " + calls_atan2(127) + "))";
  // The two outer calls hold one argument each while the inner one reads 127, which makes 129.
  EXPECT_EQ("Argument Stack Full", diagnose(nested));
  // Finished calls give their room back.
  std::string many = "0";
  // These 200 arguments would pass the limit of 128 if finished calls kept theirs.
  for (int i = 0; i < 200; ++i) many += " + sqrt(4)";
  EXPECT_EQ("", diagnose(many));
}

TEST(ExpLimits, CharacterStackHolds256Bytes) {
  // A name takes its characters and a terminator.
  EXPECT_EQ("", diagnose(std::string(255, 'n') + " + 1"));
  EXPECT_EQ("Character Stack Overflow", diagnose(std::string(256, 'n') + " + 1"));
  // A function's name stays while its arguments are read.
  const std::string fn = "sqrt(" + std::string(200, 'a') + ")";
  EXPECT_EQ("", diagnose(fn));
  // "sqrt" and its terminator hold 5 bytes, so 251 characters and a terminator reach 257, while
  // 250 fill the stack to exactly 256.
  EXPECT_EQ("Character Stack Overflow", diagnose("sqrt(" + std::string(251, 'a') + ")"));
  EXPECT_EQ("", diagnose("sqrt(" + std::string(250, 'a') + ")"));
}

TEST(ExpLimits, DeepNestingFailsInsteadOfOverflowingTheStack) {
  // Derived from the limit so that the accepted depth follows a change of EXP_NESTING_MAX.
  const int levels = EXP_NESTING_MAX / 8;
  EXPECT_EQ("", diagnose(std::string(levels, '(') + "1" + std::string(levels, ')')));
  EXPECT_EQ("Parser Stack Overflow", diagnose(std::string(20000, '(') + "1" + std::string(20000, ')')));
  // Chains of unary operators nest without any parenthesis and must come under the same limit.
  EXPECT_EQ("Parser Stack Overflow", diagnose(std::string(20000, '-') + "1"));
  EXPECT_EQ("Parser Stack Overflow", diagnose(std::string(20000, '!') + "1"));
  // The 16001 characters, the result prefix and the terminator fit in this buffer, so the failure
  // does not come from a lack of room.
  char out[32768];
  EXPECT_EQ(EXP_ERR_EVALUATION, exp_cmd_line((std::string(16000, '(') + "1").c_str(), out, sizeof out, nullptr));
}

}  // namespace
