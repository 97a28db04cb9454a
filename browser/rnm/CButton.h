// A submit or reset button: its label in a text unit with fixed margins,
// drawn raised (pressed while focused) on a high-quality screen, with its
// border elsewhere. Focusable like an input; what it does is the engine's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CTxtUnit.h"

namespace zuk::rnm {

class CButton : public CTxtUnit {
 public:
  static constexpr Class clss{"CButton"};

  // From the loader's current record. Null with the error recorded.
  static std::unique_ptr<CButton> ctor(CPositioner* par_posr, int8_t anch_flag);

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
  std::string label;
  int8_t anch_flag = 0;
};

}  // namespace zuk::rnm
