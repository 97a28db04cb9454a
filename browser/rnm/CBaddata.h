// The screen shown instead of a form or an input when the entered data is
// refused: its own content, a number of attempts and where to go after them.
// Not built yet: creating one fails.
#pragma once

#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CBaddata : public CScreen {
 public:
  static constexpr Class clss{"CBaddata"};

  ~CBaddata() override;

  // From the bad-data record the loader stands on. Null with the error
  // recorded; for now always -32902.
  static std::unique_ptr<CBaddata> ctor();
  // Draws on `targ`, the enclosing screen's window. 0 or a negative code.
  int set_params(CTargetCanvas* targ);

  int max_attempts = 0;
  valref next;
};

}  // namespace zuk::rnm
