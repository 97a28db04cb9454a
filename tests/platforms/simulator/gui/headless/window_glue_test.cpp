#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platforms/simulator/gui/sim_glue.h"
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/gui/window_helpers.h"

// The browser engine's shut-down, as sim_exit sees it.
int CvbrTerminate() {
  std::fputs("browser terminated\n", stderr);
  return 0;
}

namespace {

TEST(VerifyVisibility, KeepsWindowsOnTheDesktop) {
  sinfo = {800, 600};
  EXPECT_EQ(verifyVisibilityX(700, 200), 600);
  EXPECT_EQ(verifyVisibilityX(-5, 100), 0);
  EXPECT_EQ(verifyVisibilityX(100, 900), 0);  // wider than the desktop
  EXPECT_EQ(verifyVisibilityX(100, 200), 100);
  EXPECT_EQ(verifyVisibilityY(500, 200), 400);
  EXPECT_EQ(verifyVisibilityY(-1, 10), 0);
  sinfo = {0, 0};
}

TEST(WindowGlue, WithoutWindowsNothingIsShown) {
  unsigned char line[48] = {0xFF};
  print_line(line);
  EXPECT_EQ(icc_risk_mgmt_ask(0), ICC_DECLINE);  // nobody to answer
  clearQClipboard();
}

TEST(WindowGlue, BoxesWithoutWidgetsGoToTheTrace) {
  ::testing::internal::CaptureStderr();
  showError(QStringLiteral("no windows here"));
  showWarning(QStringLiteral("nor here"));
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("ZUK Simulator: error: no windows here"), std::string::npos);
  EXPECT_NE(trace.find("ZUK Simulator: warning: nor here"), std::string::npos);
}

TEST(SimExitDeathTest, TerminatesTheBrowserAndExitsWithTheCode) {
  EXPECT_EXIT(sim_exit(3), ::testing::ExitedWithCode(3), "browser terminated");
}

}  // namespace
