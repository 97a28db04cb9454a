#include "browser/rnm/CTable.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CTable> CTable::ctor(CPositioner* /*par_posr*/, HAlign /*par_halign*/) { return unbuilt_element<CTable>(); }

}  // namespace zuk::rnm
