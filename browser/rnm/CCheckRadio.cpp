#include "browser/rnm/CCheckRadio.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CCheckRadio> CCheckRadio::ctor(CPositioner* /*par_posr*/, int8_t /*anch_flag*/) { return unbuilt_element<CCheckRadio>(); }

}  // namespace zuk::rnm
