/*
 * Checks the generated beeps in two steps: each pitch and length pair is built in memory and read
 * back as header fields and samples, then files under the generator's names are laid out where the
 * simulator's beep looks for them. The second step changes the process's current directory,
 * because the path common/sound is relative.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "tools/beepgen/beep_wav.h"
#include "utils/common/byte_order.h"

namespace {

namespace fs = std::filesystem;
using namespace zuk::beepgen;

std::string tag(std::span<const std::uint8_t> b, std::size_t at) { return {b.begin() + at, b.begin() + at + 4}; }

TEST(BeepWav, EveryToneIsAWellFormedPcmWave) {
  for (const Pitch& p : kPitches)
    for (const Length& l : kLengths) {
      SCOPED_TRACE(file_name(p, l));
      const auto file = beep_wav(p, l);
      const std::span<const std::uint8_t> b(file);
      const std::size_t n = sample_count(l);
      // Two bytes per sample; this stops the test first because the reads below rely on the size.
      ASSERT_EQ(file.size(), kHeaderSize + 2 * n);
      EXPECT_EQ(tag(b, 0), "RIFF");
      // The RIFF size leaves out the tag and the size field itself, 8 bytes.
      EXPECT_EQ(zuk::le::read32(b, 4), file.size() - 8);
      EXPECT_EQ(tag(b, 8), "WAVE");
      EXPECT_EQ(tag(b, 12), "fmt ");
      EXPECT_EQ(zuk::le::read32(b, 16), 16u);
      EXPECT_EQ(zuk::le::read16(b, 20), 1);
      EXPECT_EQ(zuk::le::read16(b, 22), 1);
      EXPECT_EQ(zuk::le::read32(b, 24), kSampleRate);
      EXPECT_EQ(zuk::le::read32(b, 28), kSampleRate * 2);
      EXPECT_EQ(zuk::le::read16(b, 32), 2);
      EXPECT_EQ(zuk::le::read16(b, 34), 16);
      EXPECT_EQ(tag(b, 36), "data");
      EXPECT_EQ(zuk::le::read32(b, 40), 2 * n);
      // Silent at both ends (the fades), loud in the middle, at the tone's pitch:
      // count the rising zero crossings.
      const auto sample = [&](std::size_t i) { return static_cast<std::int16_t>(zuk::le::read16(b, kHeaderSize + 2 * i)); };
      EXPECT_EQ(sample(0), 0);
      EXPECT_LT(std::abs(sample(n - 1)), 300);
      int peak = 0;
      std::size_t rising = 0;
      for (std::size_t i = 1; i < n; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
        if (sample(i - 1) < 0 && sample(i) >= 0) ++rising;
      }
      EXPECT_GT(peak, 16000);
      // A 1000 Hz tone of 50 ms would give 50 cycles. The slack covers the ends: the start at
      // exactly 0 has no negative sample before it, so it is not counted as a rise.
      const double cycles = static_cast<double>(p.hertz) * l.millis / 1000;
      EXPECT_NEAR(static_cast<double>(rising), cycles, 1.5);
    }
}

// The files are found under the names the simulator's beep asks for.
TEST(BeepWav, NamesAreTheOnesTheSimulatorPlays) {
  const fs::path dir = fs::temp_directory_path() / ("beepgen_" + std::to_string(::getpid()));
  fs::create_directories(dir / "common/sound");
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  // The 0 here shows that the 1s below come from the files written in between.
  EXPECT_EQ(sim_beep(BEEP_HIGH, BEEP_LONG), 0);  // nothing written yet
  for (const Pitch& p : kPitches)
    for (const Length& l : kLengths) std::ofstream("common/sound/" + file_name(p, l)) << "x";
  for (int f = BEEP_LOW; f <= BEEP_HIGH; ++f)
    for (int l = BEEP_CLICK; l <= BEEP_LONG; ++l)
      EXPECT_EQ(sim_beep(static_cast<beep_freq>(f), static_cast<beep_len>(l)), 1) << f << " " << l;
  // Go back before the directory is deleted, so that later tests do not run in a removed one.
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
