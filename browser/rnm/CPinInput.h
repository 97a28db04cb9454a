// A PIN entry field. Its layout is not built yet: creating one
// fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CPinInput : public CDrawable {
 public:
  static constexpr Class clss{"CPinInput"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CPinInput> ctor(CPositioner* par_posr);
};

}  // namespace zuk::rnm
