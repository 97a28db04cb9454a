#include "browser/rnm/CPrint.h"

#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

std::unique_ptr<CPrint> CPrint::ctor(uint8_t /*fill_scrprops*/) {
  record_last_object(clss);
  rnm_glob->err.rnm_errno = RNM_ERR_INIT;
  return nullptr;
}

int CPrint::print() {
  return RNM_ERR_INIT;
}

}  // namespace zuk::rnm
