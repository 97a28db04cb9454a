// A view of a user log laid out as a block. Its layout is not built yet: creating one
// fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CLog : public CDrawable {
 public:
  static constexpr Class clss{"CLog"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CLog> ctor(CPositioner* par_posr, Color background);
};

}  // namespace zuk::rnm
