// The field that shows the PIN being entered: bound to no variable, it
// shows only the text the engine hands over (asterisks), and is laid out as
// six asterisks wide.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CTxtUnit.h"

namespace zuk::rnm {

class CPinInput : public CTxtUnit {
 public:
  static constexpr Class clss{"CPinInput"};

  // From the loader's current record. Null with the error recorded.
  static std::unique_ptr<CPinInput> ctor(CPositioner* par_posr);

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override {
    base->select();
    return 0;
  }
  int min_max_width(::min_max_width& mmw) override { return base->min_max_width(mmw); }
  int finalize() override { return 0; }
  // Never split over two lines.
  int split_on_two(coord w, std::unique_ptr<CUnit>& rest) override;

  std::unique_ptr<CInpBase> base;
  // Set while the shown text is the engine's; a draw consumes it.
  int text_flag = 0;
};

}  // namespace zuk::rnm
