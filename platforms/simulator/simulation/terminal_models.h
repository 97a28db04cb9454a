// The seven simulated terminal models: devices, screens, display modes with
// their colour look-up tables, and the touch range. Constant data but for
// the modes' colour tables, which the window side fills.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"

// One display mode.
struct mode_ist {
  int w;
  int h;
  int bpp;       // 1 or 8
  int maxcolor;  // 1 or 255
  const hmiLutGet_t* plut;
  // The windows' colours (32-bit ARGB, index = colour index) at full and
  // dimmed backlight; empty until the window construction fills them.
  std::vector<std::uint32_t> colorTable;
  std::vector<std::uint32_t> darkColorTable;
};

// One screen of a model.
struct screen_ist {
  int maxmodenum;  // 0 everywhere, read by nobody
  int maxw;
  int maxh;
  int maxbpp;
  int dsf;  // window pixels per display pixel
  std::array<mode_ist*, 4> pmode;  // the first is the mode at start
  int touchmaxx;  // touch range; 0 without touch panel
  int touchmaxy;
};

// One model. Screen 0 is the merchant's main screen, 1 the customer's.
struct term_ist {
  int model;
  const char* pmodelstr;
  int hasscanner;
  int hasprinter;
  int hastouchscreen;
  int haskeypad;
  int backlight_graduated;
  int maxscreennum;
  std::array<const screen_ist*, 2> pscreen;
};

// The model's row, or null for a model the simulator does not know.
const term_ist* model2pterm(int model);

// Entry colnum of a colour table (an hmiLutGet_t): 0, or -1 for an index
// past the two colours of a 1-bit table (nothing written then).
int hmi2qt_getRGB(int colnum, const void* plut, int* red, int* green, int* blue);

namespace zuk::sim {

extern const hmiLutGet_t lut1bpp;
extern const hmiLutGet_t lut1bppg;
extern const hmiLutGet_t lut8bpp;

// Every display mode of every model, once each (the window side builds their
// colour tables).
std::span<mode_ist* const> modelist();

}  // namespace zuk::sim
