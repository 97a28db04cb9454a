/*
 * Checks the 256-entry colour tables of the display modes: a full one taken from hmi2qt_getRGB and
 * a dimmed one derived from it. init_color_tables fills both, while build_dark_color_tables
 * rebuilds only the dimmed ones, and only for a strength other than the last. The modes are shared
 * by the tests, so a table overwritten here stays that way until it is built again.
 */
#include <gtest/gtest.h>

#include <QColor>

#include <cstdint>
#include <vector>

#include "platforms/simulator/gui/color_tables.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/terminal_models.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"

namespace {

using ColorTables = WindowTest;

// QColor sets alpha to 255 when given three components, so the result compares directly with a
// table entry.
std::uint32_t look_up(const mode_ist& mode, int index) {
  int r = 0, g = 0, b = 0;
  EXPECT_EQ(hmi2qt_getRGB(index, mode.plut, &r, &g, &b), 0);
  return QColor(r, g, b).rgba();
}

// QColor::darker divides the brightness by factor / 100: 100 keeps the colour, 200 halves it.
std::uint32_t dimmed(std::uint32_t rgba, int factor) { return QColor::fromRgba(rgba).darker(factor).rgba(); }

TEST_F(ColorTables, EveryEntryFromTheLookUpAndFailuresRepeatThePrevious) {
  init_color_tables();
  for (const mode_ist* mode : zuk::sim::modelist()) {
    ASSERT_EQ(mode->colorTable.size(), 256u);
    ASSERT_EQ(mode->darkColorTable.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      // A 1-bit table has two colours; the rest repeat the second.
      const int source = mode->bpp == 1 && i > 1 ? 1 : i;
      EXPECT_EQ(mode->colorTable[at], look_up(*mode, source)) << mode->w << "x" << mode->h << " entry " << i;
      EXPECT_EQ(mode->darkColorTable[at], dimmed(mode->colorTable[at], 200)) << "entry " << i;
      EXPECT_EQ(qAlpha(mode->colorTable[at]), 255);
    }
  }
  // The green-backlit 1-bit tables: background and ink, halved when dim.
  const mode_ist* first = zuk::sim::modelist()[0];
  EXPECT_EQ(first->colorTable[0], qRgb(18, 219, 108));
  EXPECT_EQ(first->colorTable[1], qRgb(0, 0, 0));
  EXPECT_EQ(first->colorTable[255], qRgb(0, 0, 0));
  EXPECT_EQ(first->darkColorTable[0], QColor(18, 219, 108).darker(200).rgba());
}

TEST_F(ColorTables, DimmedTablesFollowTheStrengthOnlyWhenItChanges) {
  init_color_tables();
  mode_ist* mode = zuk::sim::modelist()[0];
  const std::uint32_t background = mode->colorTable[0];

  // The remembered strength starts at -1: asking for -1 is no change.
  mode->darkColorTable.assign(1, 0xDEADBEEF);
  build_dark_color_tables(-1);
  // The one-entry marker is still there, so nothing was rebuilt; a rebuild would have brought back
  // 256 entries.
  EXPECT_EQ(mode->darkColorTable, std::vector<std::uint32_t>{0xDEADBEEF});

  build_dark_color_tables(70);
  ASSERT_EQ(mode->darkColorTable.size(), 256u);
  // The factor is 100 plus the strength, here 100 + 70.
  EXPECT_EQ(mode->darkColorTable[0], dimmed(background, 170));
  EXPECT_EQ(mode->colorTable[0], background);  // the full table stays

  mode->darkColorTable.assign(1, 0xDEADBEEF);
  build_dark_color_tables(70);
  EXPECT_EQ(mode->darkColorTable, std::vector<std::uint32_t>{0xDEADBEEF});

  // Strength 0 gives factor 100, which makes the dimmed table equal to the full one.
  build_dark_color_tables(0);
  EXPECT_EQ(mode->darkColorTable[0], dimmed(background, 100));
  EXPECT_EQ(mode->darkColorTable[0], background);
}

TEST_F(ColorTables, BacklightChangesReachTheTablesThroughTheGlue) {
  start(8550);
  init_color_tables();
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  hmiOutputConfig_t config{};
  config.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
  config.backlight = 30;
  ASSERT_EQ(hmiOutputConfigWrite(h, &config), 0);
  const mode_ist* mode = etl.pmode_cur[0];
  // Backlight 30 means strength 100 - 30 = 70, and so factor 170.
  EXPECT_EQ(mode->darkColorTable[0], dimmed(mode->colorTable[0], 170));
  EXPECT_EQ(hmiClose(h), 0);
}

}  // namespace
