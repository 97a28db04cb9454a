#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/platforms/simulator/gui/wave_file.h"

namespace {

using SimBeepPlaying = InTempDir;

TEST_F(SimBeepPlaying, ReturnsWithoutWaitingForTheSound) {
  using namespace std::chrono_literals;
  // A sound so long that a call waiting for it stands out by many seconds
  // from one that only starts it, however slow the machine.
  constexpr auto kSound = 30s;
  std::filesystem::create_directories("common/sound");
  write_wave("common/sound/low-click.wav", static_cast<std::uint32_t>(std::chrono::milliseconds(kSound).count()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim_beep(BEEP_LOW, BEEP_CLICK), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kSound / 2);
  sim_sleep(20);  // the sound plays on, or fails where there is no audio device
  EXPECT_EQ(sim_beep(BEEP_LOW, BEEP_LONG), 0);
}

}  // namespace
