// Names of an expression take their initial values from the store.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "tests/varlib/varlib_fixture.h"
#include "utils/exp/exp.h"

namespace {

class ExpStoreTest : public VarlibTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, because the scope is looked up through it.
    VarlibTest::SetUp();
    scope_ = scope_of("SHOP");
  }

  std::optional<std::string> eval(const char* expr) {
    char out[256];
    const int rc = exp_cmd_line(expr, out, sizeof out, scope_);
    // A failure becomes nullopt, so it cannot be mistaken for the result "0" of an unknown name.
    if (rc < 0) return std::nullopt;
    return std::string(out);
  }

  tml_scope* scope_ = nullptr;
};

TEST_F(ExpStoreTest, IntegerVariableAndUnknownName) {
  ASSERT_EQ(0, declare_int(scope_, "amount", 12));
  EXPECT_EQ("13", eval("amount + 1"));
  EXPECT_EQ("1", eval("nothing + 1"));
  // An unknown name is no store error.
  EXPECT_EQ(0, cvbr_error_code);
  EXPECT_TRUE(posted.empty());
}

TEST_F(ExpStoreTest, SystemVariablesAreReachedFromAService) {
  int32_t value = 40;
  // This permission value differs from that of "hidden" in bit 2 alone, which is what lets a
  // service read the variable.
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "shared", TML_VAR_INT, &value, TML_VAR_INT, 24 | 2, 256, nullptr));
  EXPECT_EQ("42", eval("shared + 2"));
  // Without a read permission for services the name counts as 0.
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "hidden", TML_VAR_INT, &value, TML_VAR_INT, 24, 256, nullptr));
  EXPECT_EQ("0", eval("hidden"));
}

TEST_F(ExpStoreTest, TextIsReadAsADecimalNumberOfAtMost15Characters) {
  ASSERT_EQ(0, declare_string(scope_, "count", "42 pieces"));
  ASSERT_EQ(0, declare_string(scope_, "word", "abc"));
  // The full number would still be too large for an integer result after the division; the 15
  // characters kept give 123456789.012345, which is cut to 123456789.
  ASSERT_EQ(0, declare_string(scope_, "longnum", "1234567890123456789"));
  EXPECT_EQ("43", eval("count + 1"));
  EXPECT_EQ("0", eval("word"));
  // 123456789012345 / 1000000 after the cut at 15 characters.
  EXPECT_EQ("123456789", eval("longnum / 1000000"));
}

TEST_F(ExpStoreTest, AssignmentsStayInTheEvaluator) {
  ASSERT_EQ(0, declare_int(scope_, "amount", 12));
  // The evaluator starts from the stored 12 and reaches 17 in its own table. The store keeps 12,
  // and the next evaluation starts from there again.
  EXPECT_EQ("17", eval("amount += 5"));
  EXPECT_EQ(12, read_int(scope_, "amount"));
  EXPECT_EQ("12", eval("amount"));
}

TEST_F(ExpStoreTest, ResultNameNeverComesFromTheStore) {
  // A stored variable of this name must not become the starting value of the result, which stays
  // 0.
  ASSERT_EQ(0, declare_int(scope_, "res12042011", 99));
  EXPECT_EQ("0", eval("res12042011"));
}

}  // namespace
