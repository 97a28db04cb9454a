#include "browser/tmlparse/css_palette.h"

#include <algorithm>
#include <array>

#include "utils/common/module_state.h"

namespace {

constexpr int kFixedColors = 40;  // palette entries matched exactly
constexpr int kCubeBase = 40;     // first index of the 6x6x6 cube

// One of the fixed palette colours.
struct sub_palette {
  uint32_t value;  // red in bits 16-23, green 8-15, blue 0-7
  Color index;
};

struct css_palette_state {
  bool loaded = false;
  std::array<sub_palette, kFixedColors> table{};  // sorted by value, then index
  css_palette_reader reader = HmiGraphicGetPalette;
};

css_palette_state palette_glob;

const zuk::StateReset reset_css_palette{"css_palette", [] { css_palette_reset(); }};

bool load_table() {
  HmiPalette palette{};
  if (palette_glob.reader(HMI_PALETTE_8BIT, &palette) != 0) return false;
  for (int i = 0; i < kFixedColors; ++i) {
    const HmiRGB& c = palette.colors[i];
    palette_glob.table[i] = {static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue,
                             static_cast<Color>(i)};
  }
  // Equal colours keep their lowest index first, so a look-up is repeatable.
  std::sort(palette_glob.table.begin(), palette_glob.table.end(), [](const sub_palette& a, const sub_palette& b) {
    return a.value != b.value ? a.value < b.value : a.index < b.index;
  });
  palette_glob.loaded = true;
  return true;
}

// A cube coordinate 0 .. 5 of one 8-bit component, rounded to the nearest step.
constexpr uint32_t cube_step(uint32_t component) {
  return (component + 25) / 51;
}

}  // namespace

Color css_rgb2palette(uint32_t tc_value) {
  const uint32_t rgb = tc_value & 0xFFFFFF;
  if (!palette_glob.loaded && !load_table()) return rgb == 0xFFFFFF ? COLOR_WHITE : COLOR_BLACK;

  const auto found = std::lower_bound(palette_glob.table.begin(), palette_glob.table.end(), rgb,
                                       [](const sub_palette& entry, uint32_t value) { return entry.value < value; });
  if (found != palette_glob.table.end() && found->value == rgb) {
    return found->index == COLOR_TRANSP ? static_cast<Color>(255) : found->index;
  }
  const uint32_t red = cube_step(rgb >> 16);
  const uint32_t green = cube_step(rgb >> 8 & 0xFF);
  const uint32_t blue = cube_step(rgb & 0xFF);
  return static_cast<Color>(red * 36 + green * 6 + blue + kCubeBase);
}

void css_palette_reset(css_palette_reader reader) {
  palette_glob = css_palette_state{};
  palette_glob.reader = reader != nullptr ? reader : HmiGraphicGetPalette;
}
