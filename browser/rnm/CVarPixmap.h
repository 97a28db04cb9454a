// A picture held in an opaque variable rather than in the page cache. Not
// built yet: creating one fails as an unknown element does.
#pragma once

#include <memory>

#include "browser/rnm/CPixmap.h"

namespace zuk::rnm {

class CVarPixmap : public CPixmap {
 public:
  static constexpr Class clss{"CVarPixmap"};

  // Null with the error recorded; for now always -32902.
  static std::unique_ptr<CVarPixmap> ctor(const char* uri, HmiCanv* canv);
};

}  // namespace zuk::rnm
