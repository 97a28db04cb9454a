// A picture laid out as an inline unit. Only its finishing step is here: the
// screen finishes every image once the pictures of the screen are fetched.
#pragma once

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

class CImage : public CDrawable {
 public:
  static constexpr Class clss{"CImage"};

  ~CImage() override;

  // Decodes the fetched picture. 0 or a negative code.
  int final_ctor(int validate);
};

}  // namespace zuk::rnm
