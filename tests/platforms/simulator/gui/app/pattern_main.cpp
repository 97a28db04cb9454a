// The simulator with a browser that only draws a test pattern through the
// simulated display, for the screenshot of the terminal window.
#include <cstdint>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/sim_startup.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "utils/tracelog/tracelog.h"

namespace {

void draw_pattern() {
  std::uint32_t h = 0;
  if (hmiOpen("DEFAULT", &h) != 0) return;
  hmiGraphicBppSet(h, HMI_BPP_8);
  // Sixteen bars of the full colours above a grey ramp, with a
  // checkerboard in the middle.
  constexpr std::uint32_t kBars = 16;
  constexpr std::uint32_t kWidth = 320, kHeight = 234;
  for (std::uint32_t i = 0; i < kBars; ++i)
    hmiGraphicPixelFill(h, i * kWidth / kBars, 0, kWidth / kBars, kHeight / 2, static_cast<Color>(i), 0);
  for (std::uint32_t i = 0; i < 8; ++i)
    hmiGraphicPixelFill(h, i * kWidth / 8, kHeight / 2, kWidth / 8, kHeight / 2, static_cast<Color>(32 + i), 0);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      hmiGraphicPixelFill(h, 128 + x * 8, 85 + y * 8, 8, 8, static_cast<Color>((x + y) % 2 == 0 ? 0 : 15), 0);
  hmiGraphicWrite(h);
}

SimBrowserEnd run_pattern() {
  draw_pattern();
  TRACE(SIMUL, "Pattern drawn");
  for (;;) sim_sleep(10);
}

int no_browser() { return 0; }

}  // namespace

int main(int argc, char** argv) { return sim_startup(argc, argv, {run_pattern, no_browser}); }
