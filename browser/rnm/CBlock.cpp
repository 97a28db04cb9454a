#include "browser/rnm/CBlock.h"

#include <new>

#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

std::unique_ptr<CBlock> CBlock::ctor(CPositioner* /*par_posr*/, ldr_obj_type /*objtype*/,
                                     HAlign /*par_halign*/, Color /*b_grnd*/) {
  record_last_object(clss);
  rnm_glob->err.rnm_errno = RNM_ERR_INIT;
  return nullptr;
}

int CBlock::add_element(std::unique_ptr<CDrawable> elem) {
  try {
    children.push_back(std::move(elem));
    return 0;
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
}

}  // namespace zuk::rnm
