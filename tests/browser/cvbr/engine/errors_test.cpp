/*
 * Raises errors by hand and checks what the error context keeps of them and what handle_error
 * makes of it. The first two tests use only the lookup functions and the context, so they need no
 * terminal. The ErrorTest ones power the browser on, because a report fills system variables and
 * quotes the current address. handle_error takes the pending error, clears it and returns 1 when
 * the run must end.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "utils/common/errors.h"

class ErrorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    // Reports quote this address unless the error brings its own. Posts are captured last, so
    // lines from power-on are not among them.
    cvbr_copy_uri(cvbr_context.uri, "emb://embedded.tml#here");
    capture_posts();
  }
};

TEST(CvbrErrors, TextsAndClasses) {
  struct Case {
    int code;
    const char* text;
  } texts[] = {
      {-32600, "CVBR initialization error."},
      {-32628, "Wrong URI."},
      {-32645, "Wrong URI"},
      {-32638, "Cannot calibrate the touchscreen. Try to repeat it more carefully."},
      {-32652, "VAS call stack is empty"},
      {-32654, "No slots for scheduler"},
      {-32506, "Communication error or ITID/Security Key are invalid. Terminal can be locked on CVGW"},
      {-32607, "Unknown error: -32607"}};
  for (const Case& c : texts) EXPECT_STREQ(cvbr_strerror(c.code), c.text) << c.code;
  // The fatal codes sampled lie from -32600 to -32609; -32599 and -32610 are the nearest
  // neighbours outside.
  for (int code : {-32600, -32605, -32609}) EXPECT_EQ(cvbr_err_is_fatal(code), 1) << code;
  for (int code : {-32599, -32610, -32627}) EXPECT_EQ(cvbr_err_is_fatal(code), 0) << code;
  EXPECT_EQ(cvbr_err_need_reason(-32625), 1);
  EXPECT_EQ(cvbr_err_need_reason(-32624), 0);
  EXPECT_EQ(cvbr_err_need_reason(-32600), 0);
}

TEST(CvbrErrors, SecondErrorKeepsTheFirstAsReason) {
  cvbr_err_ctx_reset();
  cvbr_exception_reason(CVBR_ERR_RNM, -32915, 10);
  EXPECT_EQ(cvbr_err->err_reason, -32915);
  // The -32401 passed here is not kept: the error still pending, CVBR_ERR_RNM, becomes the reason,
  // while code and line are the new ones.
  cvbr_exception_reason(CVBR_ERR_PAGE_OPEN, -32401, 20);
  EXPECT_EQ(cvbr_err_pending(), CVBR_ERR_PAGE_OPEN);
  EXPECT_EQ(cvbr_err->err_reason, CVBR_ERR_RNM);
  EXPECT_EQ(cvbr_err->err_line, 20);
  cvbr_exception(CVBR_ERR_VARLIB, 30);
  EXPECT_EQ(cvbr_err->err_reason, CVBR_ERR_PAGE_OPEN);
  cvbr_err_ctx_reset();
  EXPECT_EQ(cvbr_err_pending(), 0);
  EXPECT_EQ(handle_error(), 0);  // nothing pending: no page, no end
}

TEST_F(ErrorTest, ReportedLineAndVariables) {
  // Reported through err.code.low and then zeroed, so that a later error does not carry it.
  cvbr_error_code = -33106;
  cvbr_exception_reason(CVBR_ERR_PAGE_OPEN, -32401, 42);
  EXPECT_EQ(handle_error(), 0);
  ASSERT_FALSE(posts().empty());
  EXPECT_EQ(posts().back(),
            "Page can not be opened.\nerr id: -32627.-32401.42\nuri: \"emb://embedded.tml#here\"");
  EXPECT_EQ(number("err.code.low"), -33106);
  EXPECT_EQ(number("err.code.high"), CVBR_ERR_PAGE_OPEN);
  EXPECT_EQ(cvbr_error_code, 0);
  EXPECT_EQ(cvbr_err_pending(), 0);
  // Codes below -32624 also set err.description.
  EXPECT_NE(text("err.description").find("Page can not be opened."), std::string::npos);
}

// The error page shows err.description: whatever the code, it is the line
// of the error the page is shown for, not an older one.
TEST_F(ErrorTest, EveryReportedErrorBecomesTheDescription) {
  for (const int code : {CVBR_ERR_HTTP, CVBR_ERR_RNM, CVBR_ERR_PAGE_OPEN}) {
    // A known old text, so that a report which leaves the description alone fails the row.
    set_text("err.description", "OK");
    cvbr_exception_reason(code, -1, 5);
    EXPECT_EQ(handle_error(), 0);
    EXPECT_NE(text("err.description").find(cvbr_strerror(code)), std::string::npos) << code;
    EXPECT_NE(text("err.description").find("err id: " + std::to_string(code) + "."), std::string::npos) << code;
  }
}

TEST_F(ErrorTest, AddressAndFileOfTheError) {
  cvbr_exception_uri(CVBR_ERR_WRONG_URI, "bad link", 7);
  EXPECT_EQ(handle_error(), 0);
  EXPECT_EQ(posts().back(), "Wrong URI.\nerr id: -32628.0.7\nuri: \"bad link\"");

  // The report cuts the file name to 120 characters.
  const std::string name(200, 'f');
  cvbr_exception_file(CVBR_ERR_FILE_OPEN, name.c_str(), 8);
  EXPECT_EQ(handle_error(), 1);  // fatal
  EXPECT_EQ(posts().back(), "File open error.\nerr id: -32604.0.8\nuri: \"emb://embedded.tml#here\"\nfile: " +
                                std::string(120, 'f'));
}

TEST_F(ErrorTest, WhenTheRunMustEnd) {
  struct Case {
    int code;
    int screen_flag;
    bool context;
    int result;
  } cases[] = {{CVBR_ERR_INIT, 0, true, 1},
               {-32609, 0, true, 1},
               {CVBR_ERR_VARLIB, 0, true, 0},
               {CVBR_ERR_PAGE_OPEN, 1, true, 1},
               {CVBR_ERR_PAGE_OPEN, 0, false, 1}};
  // CVBR_ERR_PAGE_OPEN is not fatal by itself, yet it ends the run when err_screen_flag is set or
  // there is no browser context. The reset keeps one row's error from becoming the next row's
  // reason.
  for (const Case& c : cases) {
    cvbr_err_ctx_reset();
    cvbr_err->cvbr_ctx = c.context ? &cvbr_context : nullptr;
    cvbr_err->err_screen_flag = c.screen_flag;
    cvbr_exception(c.code, 1);
    EXPECT_EQ(handle_error(), c.result) << c.code;
    EXPECT_EQ(cvbr_err_pending(), 0);
  }
}
