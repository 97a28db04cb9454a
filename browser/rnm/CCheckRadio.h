// A check box or radio button: a 12 x 13 icon on a line whose state is not
// kept but read from the input's variable at each drawing. The engine
// changes the variable; the box only shows it and answers focus requests.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CUnit.h"

namespace zuk::rnm {

class CCheckRadio : public CUnit {
 public:
  static constexpr Class clss{"CCheckRadio"};

  CCheckRadio() = default;
  CCheckRadio(const CCheckRadio&) = delete;
  CCheckRadio& operator=(const CCheckRadio&) = delete;
  // Leaves its variable's check-box group.
  ~CCheckRadio() override;

  // From the loader's current input record; a check box joins the group of
  // its variable, which must be a string (-32905). Null with the error
  // recorded.
  static std::unique_ptr<CCheckRadio> ctor(CPositioner* par_posr, int8_t anch_flag);
  // The input's own byte: the fast key.
  static int load_specific(const CUnit* widget, const uint8_t* buf, rnm_input* input, CInpBase* base);

  // 1 checked, 0 not, or a negative code.
  int checked();
  // The icon's index in icons_mono / icons_color, or a negative code.
  int icon_index();

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  std::unique_ptr<CInpBase> base;
  int8_t fastkey = 0;
  int8_t anch_flag = 0;
};

}  // namespace zuk::rnm
