// The rectangle every positioned thing of the renderer starts with: position
// relative to the parent, the same in screen coordinates, and a size.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/rnm_class.h"
#include "browser/rnm/rnm_coord.h"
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
  static std::unique_ptr<CRect> ctor2(coord x, coord y, coord w, coord h);

  virtual coord get_left() const { return x; }
  virtual coord get_right() const { return x + width; }

  // Paints the rectangle through `win`; nothing when the window cannot draw
  // or the rectangle is empty. 0 or the window's drawing error.
  int fill(Color color, CDrawWin& win) const;

  coord x = 0;
  coord y = 0;
  coord x_glob = 0;
  coord y_glob = 0;
  coord width = 0;
  coord height = 0;

 protected:
  void set_rect(coord x, coord y, coord w, coord h);
};

}  // namespace zuk::rnm
