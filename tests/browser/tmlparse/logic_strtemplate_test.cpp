// String templates and getvars run by the store, as compiled screens hold them.
#include <string>
#include <vector>

#include "tests/browser/tmlparse/logic_run_fixture.h"
#include "varlib/varlib_access.h"

namespace {

// Gives each test an integer, a string and a target that already holds text, so that a write to
// `out`, or its absence, shows.
class TemplateRun : public LogicRun {
 protected:
  void SetUp() override {
    LogicRun::SetUp();
    ASSERT_EQ(0, declare_int(scope, "count", 5));
    ASSERT_EQ(0, declare_string(scope, "name", "Ann"));
    ASSERT_EQ(0, declare_string(scope, "out", "old"));
  }
};

TEST_F(TemplateRun, TemplatesExpandTheirGetvars) {
  // The mask c1-c* takes one character, adds a dash and lets the rest through, so Ann becomes
  // A-nn. In the first row the backslash keeps the percent sign after %1 literal, while the
  // backslash in a\b stays in the text.
  const tml_valref int_format = str_ref("-0*"), masked = str_ref("c1-c*");
  const struct {
    const char* text;
    std::vector<std::pair<const char*, const tml_valref*>> getvars;
    std::string expected;
  } cases[] = {
      {"Total: %1\\%", {{"count", &int_format}}, "Total: 5%"},
      {"%2, %1!", {{"count", nullptr}, {"name", nullptr}}, "Ann, 5!"},
      {"%1", {{"name", &masked}}, "A-nn"},
      {"a\\b", {}, "a\\b"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    // Each row starts from old again, so the empty template passes only if it really writes an
    // empty string.
    ASSERT_EQ(0, VarlibWriteString(scope, "out", "old"));
    const std::vector<strtemplate> list = templates({{"out", c.text, c.getvars}});
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(0, VarlibStrtemplates(list, scope)) << c.text;
    EXPECT_EQ(c.expected, shown("out")) << c.text;
  }
}

TEST_F(TemplateRun, BadReferencesAndTargetsFail) {
  const struct {
    const char* label;
    const char* target;
    const char* text;
    std::vector<std::pair<const char*, const tml_valref*>> getvars;
  } cases[] = {
      {"%0", "out", "x%0", {{"count", nullptr}}},
      {"%2 of one getvar", "out", "%2", {{"count", nullptr}}},
      {"percent at the end", "out", "50%", {{"count", nullptr}}},
      {"missing getvar variable", "out", "%1", {{"nowhere", nullptr}}},
      {"integer target", "count", "x", {}},
      {"unknown target", "nowhere", "x", {}},
  };
  // `out` is not reset between rows, because no failing template may write to it. Even x%0, with
  // good text ahead of its bad reference, leaves old in place.
  for (const auto& c : cases) {
    const std::vector<strtemplate> list = templates({{c.target, c.text, c.getvars}});
    EXPECT_EQ(VARLIB_ERR_STRING_TEMPLATE, VarlibStrtemplates(list, scope)) << c.label;
    EXPECT_EQ("old", shown("out")) << c.label;
  }
  // The scope is checked even when there is no template to run.
  EXPECT_EQ(VARLIB_ERR_SCOPE, VarlibStrtemplates({}, nullptr));
}

TEST_F(TemplateRun, GetvarsShowEditedTextInTheVariablesType) {
  ASSERT_EQ(0, declare_date("day", date(2012, 5, 24, 14, 5)));
  const tml_valref dotted = str_ref("DD.MM.YYYY");
  const std::vector<strtemplate> list = templates({{"out", "", {{"count", nullptr}, {"day", &dotted}}}});
  ASSERT_EQ(1u, list.size());
  ASSERT_EQ(2u, list[0].getvar_list.size());
  const getvar* count = &list[0].getvar_list[0];
  const getvar* day = &list[0].getvar_list[1];
  // A null strval shows the stored value. Otherwise strval is read in the variable's type and then
  // formatted: 01 02 2013 10:00:00 is taken day first and comes out as 01.02.2013, without its
  // time.
  const struct {
    const getvar* gv;
    const char* strval;
    std::string expected;
  } cases[] = {
      {count, nullptr, "5"},
      {count, "-42", "-42"},
      {day, nullptr, "24.05.2012"},
      {day, "01 02 2013 10:00:00", "01.02.2013"},
  };
  for (const auto& c : cases) {
    // The size is an upper bound that counts the terminator, whereas VarlibGetvar returns the
    // bytes it wrote: 2 for 5, and 11 for 24.05.2012.
    const int size = VarlibGetvarSize(c.gv, scope, c.strval);
    ASSERT_GE(size, static_cast<int>(c.expected.size()) + 1) << c.expected;
    std::vector<char> buf(static_cast<std::size_t>(size));
    EXPECT_EQ(static_cast<int>(c.expected.size()) + 1, VarlibGetvar(c.gv, scope, buf, c.strval))
        << c.expected;
    EXPECT_EQ(c.expected, buf.data());
  }
  // Room for the terminator alone is no error: the text is cut to nothing and the result is 1.
  char one[1] = {'x'};
  EXPECT_EQ(1, VarlibGetvar(count, scope, one, nullptr));
  EXPECT_EQ('\0', one[0]);
  getvar unknown;
  unknown.name = "nowhere";
  char buf[8];
  EXPECT_EQ(VARLIB_ERR_GETVAR, VarlibGetvar(&unknown, scope, buf, nullptr));
}

}  // namespace
