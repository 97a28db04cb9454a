// The model, screen and mode tables.
#include <array>

#include "platforms/simulator/simulation/terminal_models.h"

namespace zuk::sim {

namespace {

// The two trailing empty braces are the colour tables, written later; that is why the modes,
// unlike the screens and models below, are not const.
mode_ist r128x32bpp1{128, 32, 1, 1, &lut1bppg, {}, {}};
mode_ist r128x64bpp1{128, 64, 1, 1, &lut1bppg, {}, {}};
mode_ist r160x160bpp1{160, 160, 1, 1, &lut1bppg, {}, {}};
mode_ist r240x160bpp1{240, 160, 1, 1, &lut1bppg, {}, {}};
mode_ist r240x240bpp1{240, 240, 1, 1, &lut1bpp, {}, {}};
mode_ist r240x240bpp8{240, 240, 8, 255, &lut8bpp, {}, {}};
mode_ist r320x234bpp1{320, 234, 1, 1, &lut1bpp, {}, {}};
mode_ist r320x234bpp8{320, 234, 8, 255, &lut8bpp, {}, {}};
mode_ist r320x220bpp1{320, 220, 1, 1, &lut1bpp, {}, {}};
mode_ist r320x220bpp8{320, 220, 8, 255, &lut8bpp, {}, {}};

// A mode added above also needs a place here and a higher count, or modelist() leaves it out and
// its colour tables stay empty.
const std::array<mode_ist*, 10> all_modes{&r128x32bpp1,  &r128x64bpp1,  &r160x160bpp1, &r240x160bpp1,
                                          &r240x240bpp1, &r240x240bpp8, &r320x234bpp1, &r320x234bpp8,
                                          &r320x220bpp1, &r320x220bpp8};

// The customer screens of the 8500 and 8550 declare 32 rows though their
// modes are taller; the display sizes its memory for every mode.
const screen_ist s5100_main{0, 128, 64, 1, 2, {&r128x64bpp1}, 0, 0};
const screen_ist s5100_customer{0, 128, 32, 1, 2, {&r128x32bpp1}, 0, 0};
// The fifth number scales the window: 160 by 160 at 2 takes 320 by 320 window pixels.
const screen_ist s8500_main{0, 160, 160, 1, 2, {&r160x160bpp1}, 0, 0};
const screen_ist s8500_customer{0, 160, 32, 1, 2, {&r160x160bpp1}, 0, 0};
// Order matters in the mode list: the 1-bit mode stands first and so is the one at start. The
// places of the four that are not listed here are null.
const screen_ist s8550_main{0, 240, 240, 8, 1, {&r240x240bpp1, &r240x240bpp8}, 1536, 1536};
const screen_ist s8550_customer{0, 240, 32, 8, 1, {&r240x240bpp1, &r240x240bpp8}, 1536, 1536};
// Touch units are finer than pixels: 1536 / 240 and 1024 / 160 both give 6.4 units a pixel, while
// the 6580 has 1920 / 320 = 6.
const screen_ist s6550{0, 240, 160, 1, 1, {&r240x160bpp1}, 1536, 1024};
const screen_ist s6780{0, 320, 234, 8, 1, {&r320x234bpp1, &r320x234bpp8}, 2048, 1498};
const screen_ist s6580{0, 320, 220, 8, 1, {&r320x220bpp1, &r320x220bpp8}, 1920, 1320};

// Searched in this order.
const std::array<term_ist, 7> eterm{{
    {5100, "5100", 0, 1, 0, 1, 0, 1, {&s5100_main, &s5100_customer}},
    {8500, "8500", 1, 1, 0, 1, 0, 1, {&s8500_main, &s8500_customer}},
    {8550, "8550", 1, 1, 1, 1, 1, 1, {&s8550_main, &s8550_customer}},
    {6550, "6550", 0, 0, 1, 1, 0, 1, {&s6550, &s6550}},
    {6780, "6780", 0, 0, 1, 1, 1, 1, {&s6780, &s6780}},
    {7910, "7910", 0, 1, 0, 1, 0, 1, {&s5100_main, &s5100_customer}},
    {6580, "6580", 0, 0, 1, 1, 1, 1, {&s6580, &s6580}},
}};

}  // namespace

std::span<mode_ist* const> modelist() { return all_modes; }

}  // namespace zuk::sim

const term_ist* model2pterm(int model) {
  // The rows are static data, so the pointer stays valid and is not the caller's to free.
  for (const term_ist& row : zuk::sim::eterm)
    if (row.model == model) return &row;
  return nullptr;
}
