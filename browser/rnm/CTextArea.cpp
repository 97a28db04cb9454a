#include "browser/rnm/CTextArea.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CTextArea> CTextArea::ctor(CPositioner* /*par_posr*/, int8_t /*anch_flag*/) { return unbuilt_element<CTextArea>(); }

}  // namespace zuk::rnm
