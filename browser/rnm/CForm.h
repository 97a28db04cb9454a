// The screen kind of forms: the accepted cards or the PIN entry, a bad-data screen, and the prompt block as
// content.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CForm : public CScreen {
 public:
  static constexpr Class clss{"CForm"};

  // Null with the error recorded.
  static std::unique_ptr<CForm> ctor(coord width, coord height, uint8_t fill_scrprops);

  // Reads the kind's properties into the render context. 0 or a code.
  int load_screen_specific() override;
};

}  // namespace zuk::rnm
