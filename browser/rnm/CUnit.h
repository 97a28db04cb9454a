// An inline element that the line positioner places: its vertical metrics
// and its line-break and pinned flags.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CInline.h"
#include "browser/rnm/rnm_align.h"

namespace zuk::rnm {

class CPositioner;

class CUnit : public CInline {
 public:
  static constexpr Class clss{"CUnit"};

  CUnit() { inln = 1; }

  // The unit part: baseline, x-height, alignment and line.
  void ctor(uint16_t nbaseline, uint16_t nx_height, VAlign nvalign, CPositioner* nposr);
  // Line break, baseline, alignment and line of `unit`.
  void ctor2(const CUnit& unit);

  virtual void set_pos(coord nx, coord ny, CPositioner* nposr);
  void set_br(uint8_t nbr) { br = nbr; }
  uint8_t get_br() const { return br; }
  uint16_t get_baseline() const { return baseline; }
  void set_baseline(uint16_t b) { baseline = b; }
  void set_valign(VAlign v) { valign = v; }
  void set_xheight(uint16_t h) { x_height = h; }
  void set_pinned() { pinned = 1; }

  // Adds the unit to its line; y + height, or a negative code.
  int position(coord px, coord py, coord pwidth) override;

  // Called when the line closes for its last unit, and for each unit before
  // blanks that end the line. 0 or negative.
  virtual int finalize() { return 0; }
  // Nothing shows of the unit once its line closed (blanks or no text): the
  // line's end lies before it, so it ends the line it follows and never
  // starts the next.
  virtual bool shows_nothing_at_end() const { return false; }
  // The width the unit keeps when it ends its line, which trims what counts
  // for nothing there (a text's trailing blanks).
  virtual coord width_at_line_end() const { return width; }
  // Cuts the unit so that its first part fits `w`; the rest, if any, in
  // `rest`. 0 or negative.
  virtual int split_on_two(coord w, std::unique_ptr<CUnit>& rest);

  CPositioner* posr = nullptr;
  uint8_t br = 0;
  uint8_t pinned = 0;
  uint16_t baseline = 0;
  uint16_t x_height = 0;
  VAlign valign = alignBaseline;
};

// Any drawable as one unit on a line (an inline block).
class CUnitAdapt : public CUnit {
 public:
  static constexpr Class clss{"CUnitAdapt"};

  void ctor(CDrawable* adapted) { drwbl = adapted; }

  // The drawable's rectangle; the baseline at its bottom.
  void set_dimensions();
  // The adapter's rectangle onto the drawable.
  void map_to_owner();
  void set_fixed_dimension(coord w, coord h);
  // The line's final place moves the drawable with the adapter.
  void set_pos(coord nx, coord ny, CPositioner* nposr) override;

  coord get_left() const override { return drwbl->get_left(); }
  coord get_right() const override { return drwbl->get_right(); }
  int draw(Color bgrnd, CDrawWin& win) override { return drwbl->draw(bgrnd, win); }
  int position(coord px, coord py, coord pwidth) override { return drwbl->position(px, py, pwidth); }
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override {
    return drwbl->set_focus(param, win, out_focus);
  }
  int min_max_width(::min_max_width& mmw) override { return drwbl->min_max_width(mmw); }

  CDrawable* drwbl = nullptr;
  uint8_t freeze_dim = 0;
};

}  // namespace zuk::rnm
