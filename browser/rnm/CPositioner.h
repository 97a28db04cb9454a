// The horizontal positioner: breaks a block's inline units into lines. The
// root is the block's first line and owns the lines opened after it; every
// line acts on the current (last) line, so any of them may be handed on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "browser/rnm/CRect.h"
#include "browser/rnm/rnm_align.h"

namespace zuk::rnm {

class CUnit;

// Answers of is_viewable that no line's y can take (layout keeps every
// position at or below COORD_LIMIT).
inline constexpr coord POSR_ABOVE_WINDOW = COORD_MAX - 1;
inline constexpr coord POSR_IN_WINDOW = COORD_MAX;

class CPositioner : public CRect {
 public:
  static constexpr Class clss{"CPositioner"};

  CPositioner() = default;
  CPositioner(const CPositioner&) = delete;
  CPositioner& operator=(const CPositioner&) = delete;
  // The further lines go with it.
  ~CPositioner() override;

  // A root at (0, 0), width 0, left-aligned. Null with -32901 recorded.
  static std::unique_ptr<CPositioner> ctor();
  // A further line of `root`. Null with -32901 recorded.
  static std::unique_ptr<CPositioner> ctor2(coord x, coord y, coord width, HAlign align, coord indent,
                                            CPositioner* root);

  coord get_left() const override { return x; }
  coord get_right() const override { return x + width; }

  // Restarts layout at (x, y) with `width`; only a root does anything.
  void reset(coord nx, coord ny, coord nwidth);
  // 1 placed, 0 wider than an empty line, or a negative code.
  int add_unit(CUnit& unit);
  // Closes the current line. 0 or a negative code.
  int finalize();
  void set_new_format(HAlign nalign, coord nindent, coord nwidth);
  // Closes the current line and opens one at `ny`. 0 or a negative code.
  int set_new_line(coord ny);
  // Closes the current line and opens one below it; null with the code in
  // rnm_errno.
  CPositioner* new_line();
  coord get_bottom() const;
  // The line's y when it ends below the window, else POSR_ABOVE_WINDOW when
  // it starts above it, else POSR_IN_WINDOW.
  coord is_viewable(coord win_y, coord win_h) const;

  // The line units are added to now.
  CPositioner& current();
  const CPositioner& current() const;
  // The root's first line and its further lines, in order.
  const std::vector<std::unique_ptr<CPositioner>>& further_lines() const { return lines; }
  const std::vector<CUnit*>& line_units() const { return units; }

  CPositioner* root = this;
  coord indent = 0;
  coord next_line_indent = 0;
  HAlign align = alignLeft;
  coord max_x_height = 0;
  // After finalize: the line's ascent.
  coord baseline = 0;

 private:
  // Not owned.
  std::vector<CUnit*> units;
  // Blanks hang past the line's edge: the line is full.
  bool blanks_hang = false;
  // Only in the root.
  std::vector<std::unique_ptr<CPositioner>> lines;

  int add_to_line(CUnit& unit);
  int finalize_line();
  CPositioner* open_line(coord ny);
};

}  // namespace zuk::rnm
