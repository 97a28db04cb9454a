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
  static std::unique_ptr<CPositioner> ctor2(int16_t x, int16_t y, int16_t width, HAlign align, int16_t indent,
                                            CPositioner* root);

  int16_t get_left() const override { return x; }
  int16_t get_right() const override { return static_cast<int16_t>(x + width); }

  // Restarts layout at (x, y) with `width`; only a root does anything.
  void reset(int16_t nx, int16_t ny, int16_t nwidth);
  // 1 placed, 0 wider than an empty line, or a negative code.
  int add_unit(CUnit& unit);
  // Closes the current line. 0 or a negative code.
  int finalize();
  void set_new_format(HAlign nalign, int16_t nindent, int16_t nwidth);
  // Closes the current line and opens one at `ny`. 0 or a negative code.
  int set_new_line(int16_t ny);
  // Closes the current line and opens one below it; null with the code in
  // rnm_errno.
  CPositioner* new_line();
  int16_t get_bottom() const;
  int is_viewable(int16_t win_y, int16_t win_h) const;

  // The line units are added to now.
  CPositioner& current();
  const CPositioner& current() const;
  // The root's first line and its further lines, in order.
  const std::vector<std::unique_ptr<CPositioner>>& further_lines() const { return lines; }
  const std::vector<CUnit*>& line_units() const { return units; }

  CPositioner* root = this;
  int16_t indent = 0;
  int16_t next_line_indent = 0;
  HAlign align = alignLeft;
  int16_t max_x_height = 0;
  // After finalize: the line's ascent.
  int16_t baseline = 0;

 private:
  // Not owned.
  std::vector<CUnit*> units;
  // Only in the root.
  std::vector<std::unique_ptr<CPositioner>> lines;

  int add_to_line(CUnit& unit);
  int finalize_line();
  CPositioner* open_line(int16_t ny);
};

}  // namespace zuk::rnm
