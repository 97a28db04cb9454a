// A screen printed instead of shown. Not built yet: creating one fails.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CPrint : public CScreen {
 public:
  static constexpr Class clss{"CPrint"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CPrint> ctor(uint8_t fill_scrprops);
  // Prints the whole screen. 0 or a negative code.
  int print();
};

}  // namespace zuk::rnm
