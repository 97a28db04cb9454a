#include "browser/rnm/CAnchor.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CAnchor> CAnchor::ctor(CPositioner* /*par_posr*/) { return unbuilt_element<CAnchor>(); }

}  // namespace zuk::rnm
