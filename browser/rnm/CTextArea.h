// A text area. Its layout is not built yet: creating one
// fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CTextArea : public CDrawable {
 public:
  static constexpr Class clss{"CTextArea"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CTextArea> ctor(CPositioner* par_posr, int8_t anch_flag);
};

}  // namespace zuk::rnm
