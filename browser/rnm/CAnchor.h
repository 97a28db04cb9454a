// A link around inline content. Its layout is not built yet: creating one
// fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CAnchor : public CDrawable {
 public:
  static constexpr Class clss{"CAnchor"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CAnchor> ctor(CPositioner* par_posr);
};

}  // namespace zuk::rnm
