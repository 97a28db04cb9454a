#include "browser/rnm/CDropDown.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CDropDown> CDropDown::ctor(CPositioner* /*par_posr*/) { return unbuilt_element<CDropDown>(); }

}  // namespace zuk::rnm
