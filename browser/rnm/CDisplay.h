// The screen kind of display screens (and empty ones, shown as display screens): the content of the image's
// body.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CDisplay : public CScreen {
 public:
  static constexpr Class clss{"CDisplay"};

  // Null with the error recorded.
  static std::unique_ptr<CDisplay> ctor(coord width, coord height, uint8_t fill_scrprops);
};

}  // namespace zuk::rnm
