#include "browser/rnm/CInput.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CInput> CInput::ctor(CPositioner* /*par_posr*/, int8_t /*anch_flag*/) { return unbuilt_element<CInput>(); }

}  // namespace zuk::rnm
