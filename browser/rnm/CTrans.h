// The screen kind of transaction screens: the transaction command and its data.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CTrans : public CScreen {
 public:
  static constexpr Class clss{"CTrans"};

  // Null with the error recorded.
  static std::unique_ptr<CTrans> ctor(uint8_t fill_scrprops);

  // Reads the kind's properties into the render context. 0 or a code.
  int load_screen_specific() override;
};

}  // namespace zuk::rnm
