// A checkbox group's variable keeps only the values its checkboxes offer.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/rnm_screen_fixture.h"

namespace {

// Calls RnmResetCheckboxVar on hand-built focus elements, with no checkbox laid out. A test
// declares a variable, adds boxes with checkbox(), then calls group(), which registers their
// inputs in rnm_glob->cb_vars; value() reads the variable back. The order counts, since group()
// takes just the boxes that exist when it runs.
class CheckboxVarTest : public RnmScreenTest {
 protected:
  void SetUp() override {
    RnmScreenTest::SetUp();
    ScrImage img(EMPTY_SCREEN);
    img.screen_props();
    cx = open(img.done());
    ASSERT_NE(nullptr, cx) << RnmErrno();
  }

  // A checkbox of the group `name` offering `value`.
  rnm_focus_element& checkbox(const char* value, const std::string& name = "cb") {
    rnm_focus_element& f = boxes.emplace_back();
    f.type = RNM_INPUT;
    f.focusElements.input.type = INP_CHECKBOX;
    f.focusElements.input.varname = name;
    EXPECT_EQ(0, VarlibValrefSet(&f.focusElements.input.value, VALREF_STRING, value, 0));
    return f;
  }
  void group(const std::string& name = "cb") {
    var_name_ref& g = rnm_glob->cb_vars.emplace_back();
    g.name = name;
    for (const rnm_focus_element& f : boxes) g.inputs.push_back(&f.focusElements.input);
  }
  std::string value(const std::string& name = "cb") {
    // A failed read gives "?", so it can't pass for an empty value.
    auto v = VarlibRead(scope, name.c_str());
    return v ? static_cast<const char*>(*v) : "?";
  }

  rnm_cx* cx = nullptr;
  // A list never moves its elements, so the references from checkbox() and the pointers stored by
  // group() survive later additions.
  std::list<rnm_focus_element> boxes;
};

TEST_F(CheckboxVarTest, ValuesNoCheckboxOffersAreRemoved) {
  struct Case {
    const char* before;
    std::vector<const char*> offered;
    const char* after;
  };
  // A dropped value takes the separator after it: "b;a" loses "b;" and becomes "a". The last value
  // has none after it, so "a;b" keeps its separator and becomes "a;".
  const Case cases[] = {
      {"a;b;c", {"a", "c"}, "a;c"}, {"a;b", {"a"}, "a;"}, {"b;a", {"a"}, "a"},
      {"a;c", {"a", "c"}, "a;c"},   {"", {"a"}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "cb" + std::to_string(n++);
    ASSERT_EQ(0, declare_string(scope, name.c_str(), c.before));
    boxes.clear();
    rnm_glob->cb_vars.clear();
    for (const char* v : c.offered) checkbox(v, name);
    group(name);
    EXPECT_EQ(0, RnmResetCheckboxVar(cx, &boxes.front())) << c.before;
    EXPECT_EQ(c.after, value(name)) << c.before;
    // The flag is set even where the value did not change, as with "a;c".
    EXPECT_EQ(1, rnm_glob->cb_vars.front().change_flag);
    // Once per screen: a later value stays.
    ASSERT_GE(VarlibWrite(scope, name.c_str(), "z"), 0);
    EXPECT_EQ(0, RnmResetCheckboxVar(cx, &boxes.front()));
    EXPECT_EQ("z", value(name));
  }
}

TEST_F(CheckboxVarTest, OnlyCheckboxInputsOfAGroup) {
  ASSERT_EQ(0, declare_string(scope, "cb", "a;b"));
  rnm_focus_element& box = checkbox("a");
  // No group for the variable yet.
  EXPECT_EQ(0, RnmResetCheckboxVar(cx, &box));
  EXPECT_EQ("a;b", value());
  group();
  // Each half of the guard is tried alone: an input that is no checkbox, then a checkbox type in
  // an element that is no input. Either would lose "b" if the reset ran.
  box.focusElements.input.type = INP_RADIO;
  EXPECT_EQ(0, RnmResetCheckboxVar(cx, &box));
  box.type = RNM_ANCHOR;
  box.focusElements.input.type = INP_CHECKBOX;
  EXPECT_EQ(0, RnmResetCheckboxVar(cx, &box));
  EXPECT_EQ("a;b", value());
  EXPECT_EQ(0, rnm_glob->cb_vars.front().change_flag);
}

TEST_F(CheckboxVarTest, UnknownVariableIsAStoreError) {
  // Grouping before the box exists leaves the inputs empty, but the name must still match, or the
  // call would return 0 as it does without a group.
  group();
  rnm_glob->cb_vars.front().name = "none";
  rnm_focus_element& box = checkbox("a");
  box.focusElements.input.varname = "none";
  EXPECT_EQ(RNM_ERR_VARLIB, RnmResetCheckboxVar(cx, &box));
  EXPECT_EQ(RNM_ERR_VARLIB, RnmErrno());
}

}  // namespace
