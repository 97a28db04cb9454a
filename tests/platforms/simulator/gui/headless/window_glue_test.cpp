/*
 * These tests cover the window helpers where no widgets can be shown: window positions are clamped
 * to the desktop, message boxes become trace lines on stderr, and a directory removal stops at a
 * read-only file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

TEST(VerifyVisibility, KeepsWindowsOnTheDesktop) {
  sinfo = {800, 600};
  // A window at 700 that is 200 wide would end at 900, past the desktop's 800, so it moves to 800
  // - 200 = 600.
  EXPECT_EQ(verifyVisibilityX(700, 200), 600);
  EXPECT_EQ(verifyVisibilityX(-5, 100), 0);
  EXPECT_EQ(verifyVisibilityX(100, 900), 0);  // wider than the desktop
  EXPECT_EQ(verifyVisibilityX(100, 200), 100);
  EXPECT_EQ(verifyVisibilityY(500, 200), 400);
  EXPECT_EQ(verifyVisibilityY(-1, 10), 0);
  // sinfo is a global, so the made-up desktop size must not reach other tests.
  sinfo = {0, 0};
}

// There is no result to compare: the test passes when the call returns.
TEST(WindowGlue, ClipboardWithoutWindows) { clearQClipboard(); }

TEST(WindowGlue, BoxesWithoutWidgetsGoToTheTrace) {
  ::testing::internal::CaptureStderr();
  showError(QStringLiteral("no windows here"));
  showWarning(QStringLiteral("nor here"));
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("ZUK Simulator: error: no windows here"), std::string::npos);
  EXPECT_NE(trace.find("ZUK Simulator: warning: nor here"), std::string::npos);
}

using QtRmdir = InTempDir;

TEST_F(QtRmdir, ReadOnlyFileStopsTheRemoval) {
  std::filesystem::create_directories("tree/sub");
  touch("tree/sub/locked");
  std::filesystem::permissions("tree/sub/locked", std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  EXPECT_FALSE(QT_rmdir(QString::fromStdString((dir() / "tree").string()), true));
  EXPECT_TRUE(std::filesystem::exists("tree/sub/locked"));
}


}  // namespace
