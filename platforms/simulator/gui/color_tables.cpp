#include "platforms/simulator/gui/color_tables.h"

#include <QColor>

#include <cstdint>
#include <vector>

#include "platforms/simulator/simulation/terminal_models.h"
#include "utils/common/module_state.h"

namespace {

constexpr int kEntries = 256;
constexpr int kDimFactor = 200;

// No strength has been applied yet.
int last_strength = -1;

const zuk::StateReset reset_color_tables{"color_tables", [] { last_strength = -1; }};

// The mode's colours; an index the look-up table does not know repeats the
// one before it, so a 1-bit mode's unused indexes show its second colour.
std::vector<QColor> mode_colors(const mode_ist& mode) {
  std::vector<QColor> colors;
  colors.reserve(kEntries);
  QColor previous(0, 0, 0);
  for (int i = 0; i < kEntries; ++i) {
    int red = 0, green = 0, blue = 0;
    if (hmi2qt_getRGB(i, mode.plut, &red, &green, &blue) == 0) previous = QColor(red, green, blue);
    colors.push_back(previous);
  }
  return colors;
}

std::vector<std::uint32_t> darkened(const std::vector<QColor>& colors, int factor) {
  std::vector<std::uint32_t> table;
  table.reserve(colors.size());
  for (const QColor& color : colors) table.push_back(color.darker(factor).rgba());
  return table;
}

}  // namespace

void init_color_tables() {
  for (mode_ist* mode : zuk::sim::modelist()) {
    const std::vector<QColor> colors = mode_colors(*mode);
    std::vector<std::uint32_t> full;
    full.reserve(colors.size());
    for (const QColor& color : colors) full.push_back(color.rgba());
    mode->colorTable = std::move(full);
    mode->darkColorTable = darkened(colors, kDimFactor);
  }
}

void build_dark_color_tables(int strength) {
  if (strength == last_strength) return;
  last_strength = strength;
  for (mode_ist* mode : zuk::sim::modelist()) mode->darkColorTable = darkened(mode_colors(*mode), strength + 100);
}
