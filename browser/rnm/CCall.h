// The screen kind of call screens: the application called, its arguments and return values.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CCall : public CScreen {
 public:
  static constexpr Class clss{"CCall"};

  // Null with the error recorded.
  static std::unique_ptr<CCall> ctor(uint8_t fill_scrprops);

  // Reads the kind's properties into the render context. 0 or a code.
  int load_screen_specific() override;
};

}  // namespace zuk::rnm
