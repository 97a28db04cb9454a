#include "browser/rnm/CPinInput.h"

#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

std::unique_ptr<CPinInput> CPinInput::ctor(CPositioner* /*par_posr*/) { return unbuilt_element<CPinInput>(); }

}  // namespace zuk::rnm
