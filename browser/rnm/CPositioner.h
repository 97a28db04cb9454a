// The horizontal positioner that lays a line of inline elements out; here
// only what the drawables' focus rule reads of a line.
#pragma once

#include <cstdint>

#include "browser/rnm/CRect.h"

namespace zuk::rnm {

class CPositioner : public CRect {
 public:
  static constexpr Class clss{"CPositioner"};

  // The line's baseline, relative to its `y`.
  int16_t baseline = 0;
};

}  // namespace zuk::rnm
