#include "browser/rnm/CBaddata.h"

#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

CBaddata::~CBaddata() {
  targ = nullptr;
}

std::unique_ptr<CBaddata> CBaddata::ctor() {
  record_last_object(clss);
  rnm_glob->err.rnm_errno = RNM_ERR_INIT;
  return nullptr;
}

int CBaddata::set_params(CTargetCanvas* t) {
  targ = t;
  return 0;
}

}  // namespace zuk::rnm
