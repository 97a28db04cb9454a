// A screen's top drawing window with the canvas it draws on (or the display,
// when drawing directly).
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawWin.h"

namespace zuk::rnm {

class CTargetCanvas : public CDrawWin {
 public:
  static constexpr Class clss{"CTargetCanvas"};

  CTargetCanvas() = default;
  // Frees the canvas.
  ~CTargetCanvas() override;

  // The canvas's size and depth set, not allocated; the root window over it.
  static std::unique_ptr<CTargetCanvas> ctor(coord w, coord h, int no_canvas);

  // 0 or -32911.
  int canvas_init();
  int free_canvas();
  // 0 or -32908.
  int clear_canvas();

  // The canvas's depth for the open screen and this terminal.
  static coord canvas_depth();

  HmiCanv target{};
};

}  // namespace zuk::rnm
