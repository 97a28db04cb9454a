// A scroll arrow of a display screen or a list. Not built yet: creating one
// fails.
#pragma once

#include <memory>

#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_focus.h"

namespace zuk::rnm {

class CScroller : public CDrawable {
 public:
  static constexpr Class clss{"CScroller"};

  // Null with the error recorded; for now always -32911.
  static std::unique_ptr<CScroller> ctor(scrl_type type);
};

}  // namespace zuk::rnm
