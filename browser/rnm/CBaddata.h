// The screen shown instead of a form or an input when the entered data is
// refused: its own content, drawn on the enclosing screen's window, a
// number of attempts and where to go after them.
#pragma once

#include <memory>

#include "browser/rnm/CScreen.h"

namespace zuk::rnm {

class CBaddata : public CScreen {
 public:
  static constexpr Class clss{"CBaddata"};

  CBaddata() = default;
  // The window is the enclosing screen's: it is left to it.
  ~CBaddata() override;

  // From the bad-data record the loader stands on. Null with the error
  // recorded.
  static std::unique_ptr<CBaddata> ctor();
  // Draws on `targ`, the enclosing screen's window, giving its canvas
  // pixels when it has none yet. 0 or a negative code.
  int set_params(CTargetCanvas* targ);

  int max_attempts = 0;
  valref next;

 private:
  int build();
};

}  // namespace zuk::rnm
