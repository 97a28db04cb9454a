// The display content of a form's PIN entry, shown instead of the form's
// own. Not built yet: creating one fails.
#pragma once

#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CPindata : public CScreen {
 public:
  static constexpr Class clss{"CPindata"};

  // From the PIN-data content the loader stands on. Null with the error
  // recorded; for now always -32902.
  static std::unique_ptr<CPindata> ctor();
};

}  // namespace zuk::rnm
