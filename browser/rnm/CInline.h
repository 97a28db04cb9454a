// An element that draws into a canvas of its own and maps that canvas onto
// the window whenever it is visible: rendered once, scrolled cheaply.
#pragma once

#include <cstdint>

#include "browser/rnm/CDrawable.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

class CInline : public CDrawable {
 public:
  static constexpr Class clss{"CInline"};

  CInline() = default;
  CInline(const CInline&) = delete;
  CInline& operator=(const CInline&) = delete;
  ~CInline() override;

  coord get_left() const override { return x; }
  coord get_right() const override { return x + width; }

  // The canvas over the rectangle less the margins; `bpp` 0 takes the
  // screen's depth. Nothing for an element never placed. 0 or -32901.
  int init_canvas(coord bpp);
  void destroy_canvas();
  void clear_canvas(Color color);
  void set_margins(coord top, coord bottom, coord left, coord right);
  // The window position of the canvas origin.
  void global_coord(coord& ax, coord& ay, const CDrawWin& win) const;
  // Maps the canvas onto `win`, keyed on COLOR_TRANSP when `transp`.
  int draw_alt(Color bgrnd, CDrawWin& win, int transp);
  int draw(Color bgrnd, CDrawWin& win) override { return draw_alt(bgrnd, win, 0); }

  bool has_canvas() const { return canvas.bm != nullptr; }

  HmiCanv canvas{};
  coord tm = 0;
  coord bm = 0;
  coord lm = 0;
  coord rm = 0;
  uint8_t pin_canvas = 0;
};

}  // namespace zuk::rnm
