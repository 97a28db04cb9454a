// The screen kind of submit screens: where and what to post (variables or a log).
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CSubmit : public CScreen {
 public:
  static constexpr Class clss{"CSubmit"};

  // Null with the error recorded.
  static std::unique_ptr<CSubmit> ctor(uint8_t fill_scrprops);

  // Reads the kind's properties into the render context. 0 or a code.
  int load_screen_specific() override;
};

}  // namespace zuk::rnm
