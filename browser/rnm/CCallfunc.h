// The screen kind of function-call screens: the index of the built-in function to run.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CCallfunc : public CScreen {
 public:
  static constexpr Class clss{"CCallfunc"};

  // Null with the error recorded.
  static std::unique_ptr<CCallfunc> ctor(uint8_t fill_scrprops);

  // Reads the kind's properties into the render context. 0 or a code.
  int load_screen_specific() override;
};

}  // namespace zuk::rnm
