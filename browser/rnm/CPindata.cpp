#include "browser/rnm/CPindata.h"

#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

std::unique_ptr<CPindata> CPindata::ctor() {
  record_last_object(clss);
  rnm_glob->err.rnm_errno = RNM_ERR_INIT;
  return nullptr;
}

}  // namespace zuk::rnm
