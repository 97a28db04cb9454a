#include "browser/rnm/CSignCapt.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CSignCapt> CSignCapt::ctor(CPositioner* /*par_posr*/, int8_t /*anch_flag*/) { return unbuilt_element<CSignCapt>(); }

}  // namespace zuk::rnm
