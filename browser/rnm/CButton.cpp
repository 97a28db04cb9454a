#include "browser/rnm/CButton.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CButton> CButton::ctor(CPositioner* /*par_posr*/, int8_t /*anch_flag*/) { return unbuilt_element<CButton>(); }

}  // namespace zuk::rnm
