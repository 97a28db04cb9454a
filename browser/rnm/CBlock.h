// A block of the flow layout: a container of laid-out children built from
// the loader's records. Until the flow layout exists no block can be built.
#pragma once

#include <memory>

#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/rnm_align.h"

namespace zuk::rnm {

class CBlock : public CDrawable {
 public:
  static constexpr Class clss{"CBlock"};

  // The block of the record of `objtype` and its children, on `par_posr`
  // (null for a screen's root block). Null with the error recorded; for now
  // always -32902.
  static std::unique_ptr<CBlock> ctor(CPositioner* par_posr, ldr_obj_type objtype, HAlign par_halign,
                                      Color b_grnd);

  // Appends `elem` to the children. 0 or -32901.
  int add_element(std::unique_ptr<CDrawable> elem);

  drawable_list children;
};

}  // namespace zuk::rnm
