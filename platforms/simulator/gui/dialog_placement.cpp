#include "platforms/simulator/gui/dialog_placement.h"

#include <QWidget>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_globals.h"

namespace {

// Space left between a dialog and what it keeps free.
constexpr int kPlacementGap = 8;

bool placement_fits(const QRect& spot, std::span<const QRect> keep_free, const QRect& desktop) {
  if (!desktop.contains(spot)) return false;
  for (const QRect& area : keep_free)
    if (!area.isEmpty() && area.intersects(spot)) return false;
  return true;
}

// Keeps one coordinate of the wanted place on the desktop.
int placement_clamp(int pos, int size, int low, int high) {
  if (pos + size > high) pos = high - size;
  return pos < low ? low : pos;
}

// The wanted place kept on the desktop, and the four places of a window of
// its size beside `area`: below, right, above, left, each as near to
// `wanted` as the other coordinate allows.
std::vector<QPoint> places_beside(const QRect& area, const QRect& wanted, const QRect& desktop) {
  const int x = placement_clamp(wanted.x(), wanted.width(), desktop.left(), desktop.right() + 1);
  const int y = placement_clamp(wanted.y(), wanted.height(), desktop.top(), desktop.bottom() + 1);
  return {
      {x, y},  // the wanted place kept on the desktop, if that is free
      {x, area.bottom() + 1 + kPlacementGap},
      {area.right() + 1 + kPlacementGap, y},
      {x, area.top() - kPlacementGap - wanted.height()},
      {area.left() - kPlacementGap - wanted.width(), y},
  };
}

QRect window_area(const QWidget* window) {
  if (window == nullptr || !window->isVisible()) return {};
  return window->frameGeometry();
}

}  // namespace

QPoint place_clear_of(const QRect& wanted, std::span<const QRect> keep_free, const QRect& desktop) {
  if (placement_fits(wanted, keep_free, desktop)) return wanted.topLeft();
  std::vector<QRect> around;
  QRect together;
  for (const QRect& area : keep_free) {
    if (area.isEmpty()) continue;
    around.push_back(area);
    together = together.united(area);
  }
  around.push_back(together);
  std::optional<QPoint> best;
  long long best_distance = std::numeric_limits<long long>::max();
  for (const QRect& area : around) {
    for (const QPoint& place : places_beside(area, wanted, desktop)) {
      if (!placement_fits(QRect(place, wanted.size()), keep_free, desktop)) continue;
      const long long distance = std::llabs(static_cast<long long>(place.x()) - wanted.x()) +
                                 std::llabs(static_cast<long long>(place.y()) - wanted.y());
      if (distance < best_distance) {
        best_distance = distance;
        best = place;
      }
    }
  }
  return best.value_or(wanted.topLeft());
}

SimulatorWindowAreas simulator_window_areas() {
  return {window_area(pTermWidget), window_area(printWidget)};
}
