// What every input shares: its value, its frame and the text being edited.
// Only the operations the screen and the render manager call are here.
#pragma once

#include <cstdint>

#include "browser/rnm/rnm_class.h"

namespace zuk::rnm {

class CInpBase {
 public:
  static constexpr Class clss{"CInpBase"};

  // The variable's value as the input's initial text. 0 or a negative code.
  int init_value();
  // Shows `text` as the text being edited. 0 or a negative code.
  int set_text(const char* text);
  // 1: the edited text stays shown; 0: the variable is shown again.
  int lock_text(int lock);
};

}  // namespace zuk::rnm
