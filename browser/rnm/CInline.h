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

  int16_t get_left() const override { return x; }
  int16_t get_right() const override { return static_cast<int16_t>(x + width); }

  // The canvas over the rectangle less the margins; `bpp` 0 takes the
  // screen's depth. Nothing for an element never placed. 0 or -32901.
  int init_canvas(int16_t bpp);
  void destroy_canvas();
  void clear_canvas(Color color);
  void set_margins(int16_t top, int16_t bottom, int16_t left, int16_t right);
  // The window position of the canvas origin.
  void global_coord(int16_t& ax, int16_t& ay, const CDrawWin& win) const;
  // Maps the canvas onto `win`, keyed on COLOR_TRANSP when `transp`.
  int draw_alt(Color bgrnd, CDrawWin& win, int transp);
  int draw(Color bgrnd, CDrawWin& win) override { return draw_alt(bgrnd, win, 0); }

  bool has_canvas() const { return canvas.bm != nullptr; }

  HmiCanv canvas{};
  int16_t tm = 0;
  int16_t bm = 0;
  int16_t lm = 0;
  int16_t rm = 0;
  uint8_t pin_canvas = 0;
};

}  // namespace zuk::rnm
