// Where a dialog that keeps its place goes when that place is in the way:
// it must leave the terminal and the printer windows free (their keys,
// display and paper), since the terminal window is raised over it while a
// card is in, and it must lie on the desktop.
#pragma once

#include <QPoint>
#include <QRect>
#include <span>

// The place for a window of `wanted`'s size: `wanted`'s own corner when the
// window there lies on `desktop` and meets none of `keep_free`; else the
// nearest place beside one of them (or beside all of them together) that
// does; else `wanted`'s corner as it is.
QPoint place_clear_of(const QRect& wanted, std::span<const QRect> keep_free, const QRect& desktop);

// The screen areas of the terminal window and, when shown, of the printer
// window (empty rectangles for those that do not exist).
struct SimulatorWindowAreas {
  QRect terminal;
  QRect printer;
};
SimulatorWindowAreas simulator_window_areas();
