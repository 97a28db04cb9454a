// A table of rows and cells. Its layout is not built yet: creating one
// fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_align.h"

namespace zuk::rnm {

class CTable : public CDrawable {
 public:
  static constexpr Class clss{"CTable"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CTable> ctor(CPositioner* par_posr, HAlign par_halign);
};

}  // namespace zuk::rnm
