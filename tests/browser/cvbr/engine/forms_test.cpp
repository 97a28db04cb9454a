/*
 * Takes form fields from preparation through typing to storing, and submit screens up to their
 * post, checking return codes, reason texts and the variable left behind. FpmInputInit fills the
 * buffer and picks the format and check for the field, FpmInput takes the typed text, and
 * FpmInputDone checks and stores it. These steps share the fixture's fpm and element and the
 * variable "f.v" in system_scope, so a field must be prepared before it is typed into. A refused
 * value answers FPM_ERR_BADDATA and leaves its reason in "err.baddata_reason". Submits also need a
 * current service id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_check.h"
#include "browser/rnm/rnm_focus.h"
#include "browser/services/services.h"
#include "browser/tmlparse/tml_post.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "varlib/logic/valref.h"

namespace {

constexpr int kFormsRights = 31;

// Google Test builds a new fixture for each test, so fpm and element start fresh there. Within one
// test they keep their state between calls, and a loop over cases has to clear what an earlier
// case set.
class FormsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    fpm.scope = system_scope;
    element.type = RNM_INPUT;
  }

  // An input of `type` on variable "f.v" of `var_type` holding `value`.
  void input(InputType type, tml_variable_type var_type, const void* value, const char* format = "") {
    // The variable must exist before FpmInputInit, which takes the starting text from it. Tests
    // call this again for the same "f.v", so adding a name that is already there must also answer
    // zero or more.
    ASSERT_GE(VarlibAddToScope(system_scope, "f.v", var_type, value, var_type, kFormsRights, 0, nullptr), 0);
    rnm_input& in = element.focusElements.input;
    in.type = type;
    in.varname = "f.v";
    in.formatter = format;
    in.scope = system_scope;
    // Preparing follows the assignments above because it reads them. The limits (equal, not_equal,
    // input_min, input_max) are not touched here, so a test that reuses the element frees them
    // itself.
    ASSERT_EQ(FpmInputInit(&fpm, &element), 0);
  }
  void input_text(InputType type, const char* value, const char* format = "") {
    input(type, TML_VAR_STRING, value, format);
  }
  rnm_input& in() { return element.focusElements.input; }

  // The typed text checked and stored.
  int done(const char* text) {
    // Each call replaces the text typed before. If "aBc4e6" were added to an earlier "abcDEFg",
    // the joined text would be long and mixed enough to pass as a password, while the password
    // test expects a refusal.
    EXPECT_EQ(FpmInput(&fpm, 0, text, 0), 0);
    return FpmInputDone(&fpm, 1);
  }

  fpm_cx fpm;
  rnm_focus_element element;
};

TEST_F(FormsTest, PreparingAnInput) {
  // A missing element has its own code. An anchor, or an input of a kind this engine does not
  // prepare, such as a checkbox, answers FPM_ERR_INPUT_TYPE instead.
  EXPECT_EQ(FpmInputInit(&fpm, nullptr), FPM_ERR_UNKNOWN);
  rnm_focus_element anchor;
  anchor.type = RNM_ANCHOR;
  EXPECT_EQ(FpmInputInit(&fpm, &anchor), FPM_ERR_INPUT_TYPE);
  element.focusElements.input.type = INP_CHECKBOX;
  EXPECT_EQ(FpmInputInit(&fpm, &element), FPM_ERR_INPUT_TYPE);

  input_text(INP_TEXT, "abc");
  EXPECT_STREQ(fpm.input_buf, "abc");
  EXPECT_EQ(fpm.pos, 3);
  EXPECT_EQ(fpm.format, "c*");  // the variable's
  EXPECT_EQ(fpm.accept, &fpm_text_validator);
}

TEST_F(FormsTest, APasswordStartsEmpty) {
  // The variable holds "Secret1x", yet none of it may reach the buffer. With no format given, a
  // password gets "c#*" and not the "c*" that a text field takes from the same type of variable.
  input_text(INP_PASSWORD, "Secret1x");
  EXPECT_STREQ(fpm.input_buf, "");
  EXPECT_EQ(fpm.format, "c#*");
  EXPECT_EQ(fpm.accept, &fpm_password_validator);
}

TEST_F(FormsTest, NumbersStartEmptyOnZeroAndTakeTheirSign) {
  // A stored 0 is shown as an empty buffer, so typing "-12" gives -12 with no leading zero to
  // delete first.
  const int32_t zero = 0;
  input(INP_NUMBER, TML_VAR_INT, &zero);
  EXPECT_STREQ(fpm.input_buf, "");
  EXPECT_EQ(fpm.sign, 1);  // the integer's default format admits a sign
  EXPECT_EQ(fpm.accept, &fpm_signed_validator);
  EXPECT_EQ(done("-12"), 0);
  auto v = cvbr_var_int(system_scope, "f.v");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, -12);
}

TEST_F(FormsTest, UnsignedNumbers) {
  const int32_t value = 42;
  // The explicit mask "0*" has no minus, which turns the sign off and selects the unsigned check,
  // although the variable is the same integer type as in the signed case.
  input(INP_NUMBER, TML_VAR_INT, &value, "0*");
  EXPECT_STREQ(fpm.input_buf, "42");
  EXPECT_EQ(fpm.sign, 0);
  EXPECT_EQ(fpm.accept, &fpm_unsigned_validator);
}

TEST_F(FormsTest, PasswordComplexity) {
  struct Case {
    const char* text;
    bool complex;
  };
  // Seven characters are the least: "aB3dEf" fails and "aB3dEfg" passes. Both a lower and an upper
  // case letter are needed, plus one character that is no letter: a digit, or punctuation as in
  // "Ab!defg".
  const Case cases[] = {{"abcDEFg", false}, {"aB3dEf", false}, {"aB3dEfg", true}, {"ABCDEF1", false},
                        {"abcdef1", false}, {"Ab!defg", true}, {"", false},       {"Aa345678", true},
                        {"1234567", false}, {"aB 3456", true}};
  for (const Case& c : cases) EXPECT_EQ(fpm_password_complex(c.text), c.complex) << c.text;
}

TEST_F(FormsTest, PasswordsAreStoredAsDigests) {
  input_text(INP_PASSWORD, "");
  EXPECT_EQ(done("abcDEFg"), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "Only complex passwords are allowed by CISP/PCI DSS");
  EXPECT_EQ(done("aBc4e6"), FPM_ERR_BADDATA);
  EXPECT_EQ(done("aBcDeF1"), 0);
  // The digest itself is not spelled out. It only has to differ from the typed text, be non-empty
  // and come out the same when the password is typed again.
  const std::string stored = text("f.v");
  EXPECT_NE(stored, "aBcDeF1");
  EXPECT_FALSE(stored.empty());
  // The same password gives the same digest.
  EXPECT_EQ(done("aBcDeF1"), 0);
  EXPECT_EQ(text("f.v"), stored);
}

TEST_F(FormsTest, PasswordLengthsAreThoseOfTheClearText) {
  input_text(INP_PASSWORD, "");
  // The limit counts typed characters, not those of the stored digest: "aBcDeF12" has 8 and
  // passes, "aBcDeF123" has 9 and is refused.
  const int32_t max = 8;
  VarlibValrefSet(&in().input_max, VALREF_INT, &max, 0);
  EXPECT_EQ(done("aBcDeF12"), 0);
  EXPECT_EQ(done("aBcDeF123"), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "Too long");
}

TEST_F(FormsTest, TextChecks) {
  struct Case {
    const char* equal;
    const char* not_equal;
    int min;
    int max;
    const char* text;
    const char* reason;  // null: accepted
  };
  const Case cases[] = {
      {"abc", nullptr, -1, -1, "abc", nullptr},
      {"abc", nullptr, -1, -1, "abd", "Incorrect, not equal"},
      {nullptr, "abc", -1, -1, "abc", "Incorrect, equal"},
      {nullptr, "abc", -1, -1, "x", nullptr},
      {nullptr, nullptr, 3, -1, "ab", "Too short"},
      {nullptr, nullptr, 3, -1, "abc", nullptr},
      {nullptr, nullptr, -1, 3, "abcd", "Too long"},
      {nullptr, nullptr, -1, 3, "abc", nullptr},
  };
  for (const Case& c : cases) {
    input_text(INP_TEXT, "");
    // The element outlives each case, so without these calls the "abc" of the first case would
    // still be compared in the later ones.
    VarlibValrefFree(&in().equal);
    VarlibValrefFree(&in().not_equal);
    VarlibValrefFree(&in().input_min);
    VarlibValrefFree(&in().input_max);
    if (c.equal != nullptr) in().equal = text_ref(c.equal);
    if (c.not_equal != nullptr) in().not_equal = text_ref(c.not_equal);
    // -1 can mean "no limit" because a length is never negative. Both bounds are inclusive: with a
    // least length of 3, "abc" passes and "ab" does not.
    if (c.min >= 0) VarlibValrefSet(&in().input_min, VALREF_INT, &c.min, 0);
    if (c.max >= 0) VarlibValrefSet(&in().input_max, VALREF_INT, &c.max, 0);
    set_text("err.baddata_reason", "");
    const int rc = done(c.text);
    if (c.reason == nullptr) {
      EXPECT_EQ(rc, 0) << c.text;
      EXPECT_EQ(text("f.v"), c.text);
    } else {
      EXPECT_EQ(rc, FPM_ERR_BADDATA) << c.text;
      EXPECT_EQ(text("err.baddata_reason"), c.reason) << c.text;
    }
  }
}

TEST_F(FormsTest, UnresolvableReferences) {
  input_text(INP_TEXT, "");
  // A limit naming a variable that does not exist refuses the value instead of being skipped, and
  // its reason differs from that of a plain mismatch.
  VarlibValrefSet(&in().equal, VALREF_VARNAME, "no.such.variable", 0);
  EXPECT_EQ(done("a"), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "Wrong equal check");

  // The broken equal reference has to go before the element is reused, or the number would be
  // judged against it as well as against input_max.
  VarlibValrefFree(&in().equal);
  const int32_t zero = 0;
  input(INP_NUMBER, TML_VAR_INT, &zero);
  VarlibValrefSet(&in().input_max, VALREF_VARNAME, "no.such.variable", 0);
  EXPECT_EQ(done("5"), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "Wrong input_max check");
}

TEST_F(FormsTest, NumberChecks) {
  struct Case {
    int equal;
    int not_equal;
    int min;
    int max;
    const char* text;
    const char* reason;
  };
  // Negative limits such as -3 are real cases here, so -1 would be a poor mark for "no limit"; the
  // mark must lie outside the values tested.
  constexpr int kNone = -999;
  const Case cases[] = {
      {5, kNone, kNone, kNone, "5", nullptr},
      {5, kNone, kNone, kNone, "6", "Incorrect, not equal"},
      {kNone, 5, kNone, kNone, "5", "Incorrect, equal"},
      {kNone, kNone, kNone, 10, "11", "Too big"},
      {kNone, kNone, kNone, 10, "10", nullptr},
      {kNone, kNone, -3, kNone, "-4", "Too small"},
      {kNone, kNone, -3, kNone, "-3", nullptr},
  };
  for (const Case& c : cases) {
    const int32_t zero = 0;
    input(INP_NUMBER, TML_VAR_INT, &zero);
    VarlibValrefFree(&in().equal);
    VarlibValrefFree(&in().not_equal);
    VarlibValrefFree(&in().input_min);
    VarlibValrefFree(&in().input_max);
    if (c.equal != kNone) VarlibValrefSet(&in().equal, VALREF_INT, &c.equal, 0);
    if (c.not_equal != kNone) VarlibValrefSet(&in().not_equal, VALREF_INT, &c.not_equal, 0);
    if (c.min != kNone) VarlibValrefSet(&in().input_min, VALREF_INT, &c.min, 0);
    if (c.max != kNone) VarlibValrefSet(&in().input_max, VALREF_INT, &c.max, 0);
    const int rc = done(c.text);
    if (c.reason == nullptr) {
      EXPECT_EQ(rc, 0) << c.text;
      EXPECT_EQ(number("f.v"), std::atoi(c.text));
    } else {
      EXPECT_EQ(rc, FPM_ERR_BADDATA) << c.text;
      EXPECT_EQ(text("err.baddata_reason"), c.reason) << c.text;
    }
  }
}

TEST_F(FormsTest, DateChecks) {
  struct Case {
    const char* min;
    const char* max;
    const char* digits;
    const char* reason;
  };
  // Digits are typed without separators and read by the mask, so "20270101" is 2027/01/01, one day
  // past the latest. A date equal to either limit passes.
  const Case cases[] = {
      {nullptr, "2026/12/31", "20270101", "Wrong max check"},
      {nullptr, "2026/12/31", "20261231", nullptr},
      {"2026/01/01", nullptr, "20251231", "Wrong min check"},
      {"2026/01/01", nullptr, "20260101", nullptr},
      {nullptr, nullptr, "20261332", ""},  // no such day
  };
  for (const Case& c : cases) {
    input(INP_DATE, TML_VAR_DATE, nullptr, "YYYY/MM/DD");
    VarlibValrefFree(&in().input_min);
    VarlibValrefFree(&in().input_max);
    if (c.min != nullptr) in().input_min = text_ref(c.min);
    if (c.max != nullptr) in().input_max = text_ref(c.max);
    // Starting from "x" shows that the refusal of "20261332" really writes an empty reason, and
    // does not just leave an old one in place.
    set_text("err.baddata_reason", "x");
    const int rc = done(c.digits);
    if (c.reason == nullptr) {
      EXPECT_EQ(rc, 0) << c.digits;
    } else {
      EXPECT_EQ(rc, FPM_ERR_BADDATA) << c.digits;
      EXPECT_EQ(text("err.baddata_reason"), c.reason) << c.digits;
    }
  }
  // The last case is refused, so the value is still that of the case before it. Neither the
  // refusal nor adding "f.v" again with a null value clears it.
  EXPECT_EQ(text("f.v"), "2026/01/01");
}

TEST_F(FormsTest, ADateIsPreparedAsItsDigits) {
  tml_datetime d{};
  d.year = 2026;
  d.month = 3;
  d.day = 9;
  // The mask sets the order and the zero padding, and its dots are dropped: 9 March 2026 becomes
  // "09", "03", "2026".
  input(INP_DATE, TML_VAR_DATE, &d, "DD.MM.YYYY");
  EXPECT_STREQ(fpm.input_buf, "09032026");
  EXPECT_EQ(fpm.accept, &fpm_date_validator);
}

TEST_F(FormsTest, DoneWithoutSubmitChecksNothing) {
  input_text(INP_TEXT, "keep");
  // "changed" has seven characters, so a check against a most length of 1 would refuse it. The 0
  // answered below shows that no check ran, and "keep" that nothing was stored.
  const int32_t max = 1;
  VarlibValrefSet(&in().input_max, VALREF_INT, &max, 0);
  ASSERT_EQ(FpmInput(&fpm, 0, "changed", 0), 0);
  EXPECT_EQ(FpmInputDone(&fpm, 0), 0);
  EXPECT_EQ(text("f.v"), "keep");
}

class SubmitTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    rnm.type = SUBMIT_SCREEN;
    rnm.pntScope = system_scope;
    rnm.customScrProps.submit.tgt = text_ref("/target/of/the/post");
    fpm.rnm = &rnm;
    service_set_current_id("SYST");
    const int32_t zero = 0;
    ASSERT_GE(VarlibAddToScope(system_scope, "cvbr.unique_id", TML_VAR_INT, &zero, TML_VAR_INT, kFormsRights,
                               0, nullptr),
              0);
  }
  void TearDown() override {
    // The service id and the post allocator are set through functions and not held in the fixture,
    // so they are put back here to keep them from reaching the next test.
    service_set_current_id(nullptr);
    fpm_set_post_alloc(nullptr);
    FormsTest::TearDown();
  }
  rnm_cx rnm;
};

TEST_F(SubmitTest, Refusals) {
  char uri[CVBR_URI_MAX + 1];
  service_set_current_id(nullptr);
  EXPECT_EQ(FpmProcessSubmit(&fpm, uri, sizeof uri), FPM_ERR_RUNTIME);
  // The id is restored first, so that the second refusal can only come from the screen type.
  service_set_current_id("SYST");
  rnm.type = DISPLAY_SCREEN;
  EXPECT_EQ(FpmProcessSubmit(&fpm, uri, sizeof uri), FPM_ERR_INPUT_TYPE);
}

TEST_F(SubmitTest, TargetIsCutToTheBuffer) {
  // Eight bytes leave room for seven characters and the closing zero, so "/target/of/the/post"
  // ends up as "/target".
  char uri[8];
  rnm.customScrProps.submit.content.postvars.names = {"terminal.itid"};
  ASSERT_GE(VarlibAddToScope(system_scope, "terminal.itid", TML_VAR_STRING, "12345678", TML_VAR_STRING,
                             kFormsRights, 0, nullptr),
            0);
  // The posting's own variables are not declared here: the post fails after
  // the address is written.
  EXPECT_EQ(FpmProcessSubmit(&fpm, uri, sizeof uri), -32416);
  EXPECT_STREQ(uri, "/target");
}

// Powered on over a blank disk: "cvbr.post_id" is not declared.
class BlankSubmitTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(CvbrPowerOn(), 0);
    service_set_current_id("SYST");
  }
  void TearDown() override {
    service_set_current_id(nullptr);
    EngineTest::TearDown();
  }
};

// The service id and the screen type are both valid here, which leaves the undeclared post id as
// the reason for the refusal.
TEST_F(BlankSubmitTest, NoPostIdWithoutItsVariable) {
  rnm_cx rnm;
  rnm.type = SUBMIT_SCREEN;
  rnm.customScrProps.submit.tgt = text_ref("/t");
  fpm_cx fpm;
  fpm.rnm = &rnm;
  fpm.scope = system_scope;
  char uri[CVBR_URI_MAX + 1];
  EXPECT_EQ(FpmProcessSubmit(&fpm, uri, sizeof uri), FPM_ERR_POST_ID);
}

// An allocator that fails whatever it is asked for.
uint8_t* no_buffer(int) {
  return nullptr;
}

TEST_F(SubmitTest, LogPosts) {
  fpm_set_post_alloc(no_buffer);
  EXPECT_EQ(Fpm_logsub("SYST", "any", system_scope, "/log"), FPM_ERR_POST_BUFFER);
  // Null brings back a working allocator: the next call gets past the buffer and fails on the log
  // instead.
  fpm_set_post_alloc(nullptr);
  EXPECT_EQ(Fpm_logsub("SYST", "no.such.log", system_scope, "/log"), FPM_ERR_LOG_SEND);

  // A submit screen of type SUBMIT_LOG goes the same way as the direct call and hands back its
  // error code.
  rnm.customScrProps.submit.type = SUBMIT_LOG;
  rnm.customScrProps.submit.content.log_name = "no.such.log";
  char uri[CVBR_URI_MAX + 1];
  EXPECT_EQ(FpmProcessSubmit(&fpm, uri, sizeof uri), FPM_ERR_LOG_SEND);
}

TEST_F(SubmitTest, LogPostFrame) {
  uint8_t buf[64];
  const int len = tml_log_post_header("L", "/u", buf, sizeof buf);
  const uint8_t expected[] = {0x03, 0x01, 0x04, 0x00, 0xDC, 0x20, 0x03, 'L',
                              0x00, 0x34, 0x03, '/',  'u',  0x00, 0x01};
  ASSERT_EQ(len, static_cast<int>(sizeof expected));
  EXPECT_EQ(std::memcmp(buf, expected, sizeof expected), 0);
  // The header takes 15 bytes, so 14 are one too few and the call answers an error instead of a
  // shortened frame. The footer likewise needs its single byte.
  EXPECT_EQ(tml_log_post_header("L", "/u", buf, 14), -32306);
  EXPECT_EQ(tml_log_post_footer(buf, 1), 1);
  EXPECT_EQ(buf[0], 0x01);
  EXPECT_EQ(tml_log_post_footer(buf, 0), -32306);
}

}  // namespace
