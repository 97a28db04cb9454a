// The colour look-up tables of the display modes.
#include <array>

#include "platforms/simulator/simulation/terminal_models.h"

namespace zuk::sim {

namespace {

// Entry 0 is the background and entry 1 black. The rest stay zero from the value initialisation,
// and hmi2qt_getRGB refuses them for this type.
constexpr hmiLutGet_t one_bit(hmiLut_t background) {
  hmiLutGet_t t{};
  t.type = HMI_LUT_TYPE_1_BPP;
  t.lut[0] = background;
  t.lut[1] = {0, 0, 0};
  return t;
}

constexpr std::uint8_t c(int v) { return static_cast<std::uint8_t>(v); }

// The layout is 32 fixed colours, 8 greys and a 6x6x6 cube: 32 + 8 + 216 = 256 entries with no
// gap.
constexpr hmiLutGet_t eight_bit() {
  hmiLutGet_t t{};
  t.type = HMI_LUT_TYPE_8_BPP;
  // 0-15 the full colours (7 a light grey), 16-31 their darker halves.
  constexpr std::array<hmiLut_t, 32> base{{
      {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128},   {128, 0, 0},   {128, 0, 128},
      {128, 128, 0}, {160, 160, 160}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
      {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}, {32, 32, 32},  {0, 0, 64},
      {0, 64, 0},    {0, 64, 64},   {64, 0, 0},    {64, 0, 64},     {64, 64, 0},   {96, 96, 96},
      {64, 64, 64},  {0, 0, 192},   {0, 192, 0},   {0, 192, 192},   {192, 0, 0},   {192, 0, 192},
      {192, 192, 0}, {224, 224, 224},
  }};
  for (int i = 0; i < 32; ++i) t.lut[i] = base[static_cast<std::size_t>(i)];
  for (int i = 0; i < 8; ++i) t.lut[32 + i] = {c(16 + 32 * i), c(16 + 32 * i), c(16 + 32 * i)};
  // A level is a step of 51, so level 5 is exactly 255. The last triple, r = g = b = 5, lands on
  // entry 40 + 180 + 30 + 5 = 255.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.lut[40 + 36 * r + 6 * g + b] = {c(51 * r), c(51 * g), c(51 * b)};
  return t;
}

}  // namespace

constexpr hmiLutGet_t lut1bpp = one_bit({255, 255, 255});
constexpr hmiLutGet_t lut1bppg = one_bit({18, 219, 108});
constexpr hmiLutGet_t lut8bpp = eight_bit();

}  // namespace zuk::sim

// Returns -1 before any output is written when the index has no colour. A null output pointer is
// skipped, so a caller may ask for one component alone.
int hmi2qt_getRGB(int colnum, const void* plut, int* red, int* green, int* blue) {
  const auto* table = static_cast<const hmiLutGet_t*>(plut);
  // Indexes outside the 256 entries have no colour either.
  if (table == nullptr || colnum < 0 || colnum > 255) return -1;
  if (table->type == HMI_LUT_TYPE_1_BPP && colnum >= 2) return -1;
  const hmiLut_t& e = table->lut[colnum];
  if (red != nullptr) *red = e.red;
  if (green != nullptr) *green = e.green;
  if (blue != nullptr) *blue = e.blue;
  return 0;
}
