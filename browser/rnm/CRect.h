// The rectangle every positioned thing of the renderer starts with: position
// relative to the parent, the same in screen coordinates, and a size.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/rnm_class.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

namespace zuk::rnm {

class CDrawWin;

class CRect {
 public:
  static constexpr Class clss{"CRect"};

  CRect() = default;
  CRect(const CRect&) = default;
  CRect& operator=(const CRect&) = default;
  virtual ~CRect() = default;

  // A zero rectangle.
  static std::unique_ptr<CRect> ctor();
  // x = x_glob = x, y = y_glob = y, and the size.
  static std::unique_ptr<CRect> ctor2(int16_t x, int16_t y, int16_t w, int16_t h);

  virtual int16_t get_left() const { return x; }
  virtual int16_t get_right() const { return static_cast<int16_t>(x + width); }

  // Paints the rectangle through `win`; nothing when the window cannot draw
  // or the rectangle is empty. 0 or the window's drawing error.
  int fill(Color color, CDrawWin& win) const;

  int16_t x = 0;
  int16_t y = 0;
  int16_t x_glob = 0;
  int16_t y_glob = 0;
  int16_t width = 0;
  int16_t height = 0;

 protected:
  void set_rect(int16_t x, int16_t y, int16_t w, int16_t h);
};

}  // namespace zuk::rnm
