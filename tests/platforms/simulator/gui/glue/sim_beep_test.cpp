/*
 * These checks ask sim_beep for several pitch and length pairs, with wave files added step by
 * step, and expect 1 once the matching file is there and 0 otherwise.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/platforms/simulator/gui/wave_file.h"

namespace {

using SimBeep = InTempDir;

TEST_F(SimBeep, ChoosesTheFileByTheTwoTables) {
  EXPECT_EQ(sim_beep(BEEP_HIGH, BEEP_LONG), 0);  // no such file
  std::filesystem::create_directories("common/sound");
  write_wave("common/sound/high-long.wav");
  EXPECT_EQ(sim_beep(BEEP_HIGH, BEEP_LONG), 1);
  // high-long.wav exists by now, so a 0 here shows that another pair does not fall back to it.
  EXPECT_EQ(sim_beep(BEEP_MEDIUM, BEEP_SHORT), 0);
  write_wave("common/sound/mid-short.wav");
  EXPECT_EQ(sim_beep(BEEP_MEDIUM, BEEP_SHORT), 1);
  write_wave("common/sound/low-click.wav");
  EXPECT_EQ(sim_beep(BEEP_LOW, BEEP_CLICK), 1);
  EXPECT_EQ(sim_beep(static_cast<beep_freq>(3), BEEP_SHORT), 0);
}

}  // namespace
