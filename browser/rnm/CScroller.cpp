#include "browser/rnm/CScroller.h"

#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

std::unique_ptr<CScroller> CScroller::ctor(scrl_type /*type*/) {
  record_last_object(clss);
  rnm_glob->err.rnm_errno = RNM_ERR_CANVAS;
  return nullptr;
}

}  // namespace zuk::rnm
