// A picture laid out as an inline unit. Only its finishing step is here: the
// screen finishes every image once the pictures of the screen are fetched.
// Its layout is not built yet: creating one fails as an unknown element does.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CImage : public CDrawable {
 public:
  static constexpr Class clss{"CImage"};

  ~CImage() override;

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CImage> ctor(CPositioner* par_posr, int8_t anch_flag);

  // Decodes the fetched picture. 0 or a negative code.
  int final_ctor(int validate);
};

}  // namespace zuk::rnm
