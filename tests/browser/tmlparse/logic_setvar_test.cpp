// Variable settings and conditions run by the store, as compiled screens
// hold them.
#include <string>
#include <vector>

#include "tests/browser/tmlparse/logic_run_fixture.h"
#include "varlib/varlib_access.h"

namespace {

// Gives each test the same variables of different types: the texts s, list and out, the integers n
// and k, the opaque blob and the date when. run() takes one setting through the image writers and
// readers before the store executes it, so a fault in either half shows up as a wrong result or
// value.
class SetvarRun : public LogicRun {
 protected:
  void SetUp() override {
    LogicRun::SetUp();
    ASSERT_EQ(0, declare_string(scope, "s", "ABCDE"));
    ASSERT_EQ(0, declare_int(scope, "n", 40));
    ASSERT_EQ(0, declare_int(scope, "k", 2));
    ASSERT_EQ(0, declare_string(scope, "list", "a;b;c"));
    ASSERT_EQ(0, declare_string(scope, "out", "old"));
    const uint8_t bytes[] = {7};
    const tml_opaque op{1, const_cast<uint8_t*>(bytes)};
    ASSERT_EQ(0, declare("blob", TML_VAR_OPAQUE, &op, TML_VAR_OPAQUE));
    ASSERT_EQ(0, declare_date("when", date(2012, 1, 31, 23, 30)));
  }

  // Runs one setting; its result.
  int run(uint8_t op, const tml_valref* lo, const tml_valref* ro, const char* target,
          const char* formatter = nullptr) {
    // The record takes the formatter before the target, the other way round from run()'s own
    // arguments. If the image cannot be loaded, settings() records the failure and returns an
    // empty list.
    const std::vector<setvar> list = settings({setting({op, lo, ro, formatter, target})});
    return VarlibSetvars(list, scope);
  }
};

TEST_F(SetvarRun, OperationsByTargetType) {
  const tml_valref s = var_ref("s"), n = var_ref("n"), k = var_ref("k"), list = var_ref("list");
  const tml_valref minus2 = str_ref("-2"), two = str_ref("2"), nine = str_ref("9"), one = str_ref("1");
  const tml_valref tail = str_ref("XY"), phone = str_ref("123-4567"), digits = str_ref("1234567");
  const tml_valref x = script_ref("String.length('ABC')"), e = exp_ref("n / 8");
  // Minus on a text removes characters: 2 takes them from the end of ABCDE and leaves ABC, -2
  // takes them from the front and leaves CDE, and 9, more than there are, leaves an empty text.
  // With the mask n3-n4, set strips the dash from 123-4567 and format puts it into 1234567. Items
  // count from 0, so item 1 of a;b;c is b, and an index past the end gives the separator and no
  // error.
  const struct {
    const char* label;
    uint8_t op;
    const tml_valref* lo;
    const tml_valref* ro;
    const char* formatter;
    const char* target;
    std::string expected;
  } cases[] = {
      {"text minus -2", SCR_OP_MINUS, &s, &minus2, nullptr, "out", "CDE"},
      {"text minus 2", SCR_OP_MINUS, &s, &two, nullptr, "out", "ABC"},
      {"text minus 9", SCR_OP_MINUS, &s, &nine, nullptr, "out", ""},
      {"text minus an integer variable", SCR_OP_MINUS, &s, &k, nullptr, "out", "ABC"},
      {"text plus", SCR_OP_PLUS, &s, &tail, nullptr, "out", "ABCDEXY"},
      {"integer plus", SCR_OP_PLUS, &n, &two, nullptr, "n", "42"},
      {"integer minus a variable", SCR_OP_MINUS, &n, &k, nullptr, "n", "38"},
      {"set deformats", SCR_OP_SET, &phone, nullptr, "n3-n4", "out", "1234567"},
      {"format formats", SCR_OP_FORMAT, &digits, nullptr, "n3-n4", "out", "123-4567"},
      {"set an integer from text", SCR_OP_SET, &one, nullptr, nullptr, "n", "1"},
      {"set text from an integer", SCR_OP_SET, &n, nullptr, nullptr, "out", "40"},
      {"set from a script", SCR_OP_SET, &x, nullptr, nullptr, "n", "3"},
      {"set from an expression", SCR_OP_SET, &e, nullptr, nullptr, "out", "5"},
      {"number of items", SCR_OP_NUMBER, &list, nullptr, nullptr, "n", "3"},
      {"number of items into text", SCR_OP_NUMBER, &list, nullptr, nullptr, "out", "3"},
      {"item", SCR_OP_ITEM, &list, &one, nullptr, "out", "b"},
      {"item past the end", SCR_OP_ITEM, &list, &nine, nullptr, "out", ";"},
  };
  for (const auto& c : cases) {
    // Both targets go back to their start values, since some cases overwrite n and later ones read
    // it: 40 - 2 gives 38 only if the 42 of the case before is gone.
    ASSERT_EQ(0, VarlibWriteString(scope, "out", "old"));
    ASSERT_EQ(0, VarlibWriteInt(scope, "n", 40));
    EXPECT_EQ(0, run(c.op, c.lo, c.ro, c.target, c.formatter)) << c.label;
    EXPECT_EQ(c.expected, shown(c.target)) << c.label;
  }
}

TEST_F(SetvarRun, DatesMoveBySecondsAcrossDaysMonthsAndYears) {
  const tml_valref when = var_ref("when"), hour = str_ref("3600"), k = var_ref("k");
  // The amount is in seconds and may be a constant or an integer variable, k being 2. An hour from
  // 23:30 on 28 February 2012 ends on the 29th, as 2012 is a leap year. One second past midnight
  // on 1 January, less 2 seconds, is 23:59:59 on the last day of 2011.
  const struct {
    tml_datetime from;
    uint8_t op;
    const tml_valref* lo;
    const tml_valref* ro;
    tml_datetime to;
  } cases[] = {
      {date(2012, 1, 31, 23, 30), SCR_OP_PLUS, &when, &hour, date(2012, 2, 1, 0, 30)},
      {date(2012, 2, 28, 23, 30), SCR_OP_PLUS, &when, &hour, date(2012, 2, 29, 0, 30)},
      {date(2011, 12, 31, 23, 0), SCR_OP_PLUS, &hour, &when,
       date(2012, 1, 1, 0, 0)},  // a constant first moves
      {date(2012, 3, 1, 0, 15), SCR_OP_MINUS, &when, &hour, date(2012, 2, 29, 23, 15)},
      {date(2012, 1, 1, 0, 0, 1), SCR_OP_MINUS, &when, &k, date(2011, 12, 31, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(0, VarlibWrite(scope, "when", &c.from));
    EXPECT_EQ(0, run(c.op, c.lo, c.ro, "when")) << text(c.from);
    auto value = VarlibRead(scope, "when");
    ASSERT_TRUE(value.ok());
    // The cast is right only because when was declared with the date type.
    EXPECT_EQ(text(c.to), text(*static_cast<const tml_datetime*>(*value))) << text(c.from);
  }
}

TEST_F(SetvarRun, ADateMovedPastTheYear9999IsRefusedAndLeftAlone) {
  const tml_valref when = var_ref("when"), second = str_ref("1"), back = str_ref("-1");
  const tml_datetime last = date(9999, 12, 31, 23, 59, 59);
  ASSERT_EQ(0, VarlibWrite(scope, "when", &last));
  EXPECT_EQ(VARLIB_ERR_INVALID_VALUE, run(SCR_OP_PLUS, &when, &second, "when"));
  // Taking away -1 is the same step forward as adding 1, so it must meet the same limit. It starts
  // from the last second again because the refused addition left the date unchanged.
  EXPECT_EQ(VARLIB_ERR_INVALID_VALUE, run(SCR_OP_MINUS, &when, &back, "when"));
  auto value = VarlibRead(scope, "when");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(text(last), text(*static_cast<const tml_datetime*>(*value)));
}

TEST_F(SetvarRun, RefusedSettingsLeaveTheTargetAlone) {
  const tml_valref s = var_ref("s"), n = var_ref("n"), blob = var_ref("blob"), when = var_ref("when"),
                   one = str_ref("1"), word = str_ref("word"), hour = str_ref("3600");
  // Plus into a text refuses an integer variable, although minus accepts one as a count of
  // characters. n plus the text variable s is a cast error, while the constant 2 can be added to
  // n. A date operation needs a date among its operands: two constants are not enough.
  const struct {
    const char* label;
    uint8_t op;
    const tml_valref* lo;
    const tml_valref* ro;
    const char* target;
    int code;
  } cases[] = {
      {"opaque plus", SCR_OP_PLUS, &blob, &one, "blob", VARLIB_ERR_SETVAR_OPAQUE},
      {"date plus a text variable", SCR_OP_PLUS, &when, &s, "when", VARLIB_ERR_SETVAR_DATE},
      {"date from two constants", SCR_OP_PLUS, &hour, &hour, "when", VARLIB_ERR_SETVAR_DATE},
      {"integer plus a text variable", SCR_OP_PLUS, &n, &s, "n", VARLIB_ERR_SETVAR_INDIRECT_CAST},
      {"text plus an integer variable", SCR_OP_PLUS, &s, &n, "s", VARLIB_ERR_SETVAR_INDIRECT_CAST},
      {"format into an integer", SCR_OP_FORMAT, &one, nullptr, "n", VARLIB_ERR_INVALID_VALUE},
      {"set an integer from a word", SCR_OP_SET, &word, nullptr, "n", VARLIB_ERR_FORMATTING},
      {"set an opaque from an integer", SCR_OP_SET, &n, nullptr, "blob", VARLIB_ERR_PROHIBITED_CAST},
      {"unknown target", SCR_OP_SET, &one, nullptr, "nowhere", VARLIB_ERR_INVALID_VALUE},
  };
  for (const auto& c : cases) {
    // Nothing is reset between the cases, as a refused setting must not change its target. If a
    // name cannot be read, shown() yields an error text, which then has to stay the same.
    const std::string before = shown(c.target);
    EXPECT_EQ(c.code, run(c.op, c.lo, c.ro, c.target)) << c.label;
    EXPECT_EQ(before, shown(c.target)) << c.label;
  }
  const tml_valref nowhere = var_ref("nowhere");
  EXPECT_EQ(VARLIB_ERR_SETVAR_OPERAND, run(SCR_OP_SET, &nowhere, nullptr, "s"));
  EXPECT_EQ("ABCDE", shown("s"));
}

TEST_F(SetvarRun, ConditionsCompareAsThePartsOfTheirType) {
  ASSERT_EQ(0, declare_string(scope, "empty", ""));
  // The last argument is the zone: 10:00 at two hours ahead and 8:00 at zero are the same moment,
  // so these two must compare as equal though their clock times differ.
  ASSERT_EQ(0, declare_date("ten", date(2012, 5, 24, 10, 0, 0, 2)));
  ASSERT_EQ(0, declare_date("eight_gmt", date(2012, 5, 24, 8, 0, 0, 0)));
  const tml_valref nine = str_ref("9"), ten = str_ref("10"), abc = str_ref("ABC"), none = str_ref(""),
                   a = str_ref("A"), b = str_ref("B"), s = var_ref("s"), n = var_ref("n"), k = var_ref("k"),
                   forty = str_ref("40"), t = var_ref("ten"), g = var_ref("eight_gmt"), bcd = str_ref("BCD");
  // Constants made of digits compare as numbers: character by character 9 would come after 10, yet
  // 9 less than 10 has to hold.
  const struct {
    const char* label;
    scr_compare_src cmp;
    bool holds;
  } cases[] = {
      {"9 less than 10", {SCR_OP_LESS, &nine, &ten, VALREF_STRING, nullptr}, true},
      {"10 less than 9", {SCR_OP_LESS, &ten, &nine, VALREF_STRING, nullptr}, false},
      {"ABC contains empty", {SCR_OP_CONTAINS, &abc, &none, VALREF_STRING, nullptr}, true},
      {"empty contains A", {SCR_OP_CONTAINS, &none, &a, VALREF_STRING, nullptr}, false},
      {"empty equals empty", {SCR_OP_EQUAL, &none, &none, VALREF_STRING, nullptr}, true},
      {"ABC contains B", {SCR_OP_CONTAINS, &abc, &b, VALREF_STRING, nullptr}, true},
      {"variable contains BCD", {SCR_OP_CONTAINS, &s, &bcd, VALREF_STRING, nullptr}, true},
      {"variable not equal ABC", {SCR_OP_NOT_EQUAL, &s, &abc, VALREF_STRING, nullptr}, true},
      {"integer equal", {SCR_OP_EQUAL, &n, &forty, VALREF_INT, nullptr}, true},
      {"integers less or equal", {SCR_OP_LESS_OR_EQUAL, &k, &n, VALREF_STRING, nullptr}, true},
      {"integer less", {SCR_OP_LESS, &forty, &k, VALREF_INT, nullptr}, false},
      {"dates across zones", {SCR_OP_EQUAL, &t, &g, VALREF_STRING, nullptr}, true},
  };
  for (const auto& c : cases) {
    const tml_valref yes = str_ref("yes");
    // The outcome is seen through the nested setting, which turns no into yes only if the
    // condition holds. VarlibSetvars returns 0 either way, since a false condition is not a
    // failure.
    ASSERT_EQ(0, VarlibWriteString(scope, "out", "no"));
    const std::vector<setvar> list =
        settings({condition(c.cmp, {{SCR_OP_SET, &yes, nullptr, nullptr, "out"}})});
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(0, VarlibSetvars(list, scope)) << c.label;
    EXPECT_EQ(c.holds ? "yes" : "no", shown("out")) << c.label;
  }
}

TEST_F(SetvarRun, ConditionsThatCannotCompare) {
  // int_ref keeps the address of the number it is given, so these have to be named variables that
  // outlive the writing of the records.
  const int32_t one = 1, two = 2;
  const tml_valref i1 = int_ref(one), i2 = int_ref(two), s = var_ref("s"), n = var_ref("n"),
                   nowhere = var_ref("nowhere"), word = str_ref("word");
  // Two integer constants are refused as such, while the test above compares two text constants.
  // The word fails when it has to be read as an integer, hence a formatting code and not one of
  // the variant codes.
  const struct {
    const char* label;
    scr_compare_src cmp;
    int code;
  } cases[] = {
      {"two integer constants", {SCR_OP_EQUAL, &i1, &i2, VALREF_INT, nullptr}, VARLIB_ERR_VARIANT_CONSTANTS},
      {"two variables of two types", {SCR_OP_EQUAL, &s, &n, VALREF_STRING, nullptr}, VARLIB_ERR_VARIANT_CAST},
      {"an unknown variable", {SCR_OP_EQUAL, &nowhere, &word, VALREF_STRING, nullptr}, VARLIB_ERR_VARIANT},
      {"a word against an integer", {SCR_OP_EQUAL, &n, &word, VALREF_STRING, nullptr}, VARLIB_ERR_FORMATTING},
  };
  for (const auto& c : cases) {
    // The condition needs no nested settings: its comparison fails first, and that code becomes
    // the result of the list.
    const std::vector<setvar> list = settings({condition(c.cmp, {})});
    EXPECT_EQ(c.code, VarlibSetvars(list, scope)) << c.label;
  }
}

TEST_F(SetvarRun, AListStopsAtItsFirstFailureWithTheEarlierSettingsApplied) {
  const tml_valref first = str_ref("first"), one = str_ref("1"), last = str_ref("last"),
                   blob = var_ref("blob"), s = var_ref("s"), abc = str_ref("ABC"), hit = str_ref("hit");
  ASSERT_EQ(0, declare_string(scope, "a", ""));
  ASSERT_EQ(0, declare_string(scope, "c", ""));
  // s is ABCDE and not ABC, so hit must not reach c. The third entry fails because an opaque takes
  // no plus, and the fourth would show in c as last if the run went on.
  const std::vector<setvar> list = settings({
      setting({SCR_OP_SET, &first, nullptr, nullptr, "a"}),
      condition({SCR_OP_EQUAL, &s, &abc, VALREF_STRING, nullptr},
                {{SCR_OP_SET, &hit, nullptr, nullptr, "c"}}),
      setting({SCR_OP_PLUS, &blob, &one, nullptr, "blob"}),
      setting({SCR_OP_SET, &last, nullptr, nullptr, "c"}),
  });
  // The nested setting belongs to its condition and does not count as an entry of the list.
  ASSERT_EQ(4u, list.size());
  EXPECT_EQ(VARLIB_ERR_SETVAR_OPAQUE, VarlibSetvars(list, scope));
  // Nothing is rolled back: a keeps what the first entry wrote, so a failure code does not mean
  // that the variables are unchanged.
  EXPECT_EQ("first", shown("a"));
  EXPECT_EQ("", shown("c"));  // the false condition skipped its setting; the last never ran
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibSetvars(list, nullptr));
}

}  // namespace
