#include "browser/rnm/CImage.h"

#include <algorithm>

#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_unbuilt.h"

namespace zuk::rnm {

CImage::~CImage() {
  std::erase(rnm_glob->images, this);
}

std::unique_ptr<CImage> CImage::ctor(CPositioner* /*par_posr*/, int8_t /*anch_flag*/) {
  return unbuilt_element<CImage>();
}

int CImage::final_ctor(int /*validate*/) {
  return 0;
}

}  // namespace zuk::rnm
