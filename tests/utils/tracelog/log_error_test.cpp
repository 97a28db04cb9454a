/*
 * Checks the text log_error writes to stderr for an error descriptor and its effect on
 * cvbr_error_code. The fixture resets that global to 0 before a test, so a descriptor's code is
 * recorded there unless a test has put an earlier one in place.
 */
#include "utils/tracelog/log_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/utils/tracelog/trace_fixture.h"

namespace {

using enum trace_module_list;

class LogError : public TraceTest {
 protected:
  static std::string posted(const err_descr& descr) {
    // Capturing starts right before the call and ends right after, so the text holds what this one
    // error printed.
    testing::internal::CaptureStderr();
    log_error(&descr, CV_UTILS);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LogError, ShowsThePlatformNumberAndTheBareFileName) {
  // The nonzero -24 is displayed in place of -33007, and the path is reduced to its last part.
  const err_descr descr{-33007, "./src/sample", 12, -24};
  EXPECT_THAT(posted(descr), testing::HasSubstr("Run-time error of common utilities\n"
                                                "error code: -24\n"
                                                "file: sample\n"
                                                "line: 12"));
  // The descriptor's own code, not the platform number, is the first error.
  EXPECT_EQ(-33007, cvbr_error_code);
}

TEST_F(LogError, ShowsTheCodeWithoutAPlatformNumber) {
  const err_descr descr{-33007, "sample", 12, 0};
  EXPECT_THAT(posted(descr), testing::HasSubstr("Run-time error of common utilities\n"
                                                "error code: -33007\n"
                                                "file: sample\n"
                                                "line: 12"));
}

TEST_F(LogError, KeepsTheEarlierFirstErrorAndSurvivesAMissingFile) {
  // A code already present stands for the first error, so -33008 is displayed but not recorded.
  cvbr_error_code = -34005;
  const err_descr descr{-33008, nullptr, 3, 0};
  EXPECT_THAT(posted(descr), testing::HasSubstr("Memory allocation error\n"
                                                "error code: -33008\n"
                                                "file: \n"
                                                "line: 3"));
  EXPECT_EQ(-34005, cvbr_error_code);
}

}  // namespace
