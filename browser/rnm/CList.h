// A list box. Its layout is not built yet: creating one
// fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CList : public CDrawable {
 public:
  static constexpr Class clss{"CList"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CList> ctor(CPositioner* par_posr);
};

}  // namespace zuk::rnm
