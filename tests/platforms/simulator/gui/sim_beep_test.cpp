#include <gtest/gtest.h>

#include <filesystem>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/platforms/simulator/gui/wave_file.h"

namespace {

using SimBeepPlaying = InTempDir;

TEST_F(SimBeepPlaying, ReturnsWithoutWaitingForTheSound) {
  std::filesystem::create_directories("common/sound");
  write_wave("common/sound/low-click.wav");
  EXPECT_EQ(sim_beep(BEEP_LOW, BEEP_CLICK), 1);
  sim_sleep(20);  // the sound plays out, or fails where there is no audio device
  EXPECT_EQ(sim_beep(BEEP_LOW, BEEP_LONG), 0);
}

}  // namespace
