// A one-line input field (text, number, date, password) bound to a
// variable: a text unit sized from the input's length in characters that
// shows the variable formatted for its type, or the text the engine hands
// over while the field is being edited.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CTxtUnit.h"
#include "utils/common/result.h"

namespace zuk::rnm {

class CInput : public CTxtUnit {
 public:
  static constexpr Class clss{"CInput"};

  // From the loader's current record. Null with the error recorded.
  static std::unique_ptr<CInput> ctor(CPositioner* par_posr, int8_t anch_flag);

  // What the field shows for its variable. The error is recorded.
  zuk::Result<std::string> field_text() const;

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
  int8_t anch_flag = 0;
  // Set while the shown text is the engine's: a draw consumes 1, not a
  // kept text (CInpBase::kTextKept).
  int8_t text_flag = 0;

 private:
  // The fixed width by type and size, -1 for none; negative codes below -1.
  int fixed_width_for_type();
  // The variable's value as the field's type formats it.
  zuk::Result<std::string> formatted_text() const;
  zuk::Result<std::string> password_text() const;
};

}  // namespace zuk::rnm
