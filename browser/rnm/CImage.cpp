#include "browser/rnm/CImage.h"

#include <algorithm>

#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

CImage::~CImage() {
  std::erase(rnm_glob->images, this);
}

int CImage::final_ctor(int /*validate*/) {
  return 0;
}

}  // namespace zuk::rnm
