#include "browser/rnm/CList.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CList> CList::ctor(CPositioner* /*par_posr*/) { return unbuilt_element<CList>(); }

}  // namespace zuk::rnm
