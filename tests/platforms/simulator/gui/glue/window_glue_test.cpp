/*
 * These tests call the glue functions with no window open, and check in a child process that
 * sim_exit runs an installed browser hook before it ends with the given code.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/glue/sim_windows.h"

namespace {

TEST(WindowGlue, WithoutWindowsNothingIsShown) {
  unsigned char line[48] = {0xFF};
  print_line(line);
  print_line(nullptr);
  EXPECT_EQ(icc_risk_mgmt_ask(0), ICC_DECLINE);  // nobody to answer
}

int terminate_browser() {
  std::fputs("browser terminated\n", stderr);
  return 0;
}

TEST(SimExitDeathTest, TerminatesTheBrowserAndExitsWithTheCode) {
  sim_browser_terminate.install(terminate_browser);
  EXPECT_EXIT(sim_exit(3), ::testing::ExitedWithCode(3), "browser terminated");
  // The hook is global and would otherwise stay installed for later tests.
  sim_browser_terminate.install(nullptr);
}

TEST(SimExitDeathTest, WithoutABrowserOnlyExits) {
  EXPECT_EXIT(sim_exit(4), ::testing::ExitedWithCode(4), "");
}

}  // namespace
