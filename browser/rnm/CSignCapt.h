// A signature box: an area in the flow of the page in which the cardholder
// signs. It tells the engine where its capture area lies on the screen,
// reads the signature as a one-bit image from an opaque variable (no value
// while the box is unsigned) and shows a stored image inside its frame.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CUnit.h"
#include "browser/rnm/sign_header.h"

namespace zuk::rnm {

class CSignCapt : public CUnit {
 public:
  static constexpr Class clss{"CSignCapt"};

  // From the loader's current record. Null with the error recorded.
  static std::unique_ptr<CSignCapt> ctor(CPositioner* par_posr, int8_t anch_flag);

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override {
    base->select();
    return 0;
  }
  int min_max_width(::min_max_width& mmw) override { return base->min_max_width(mmw); }
  int finalize() override { return 0; }

  std::unique_ptr<CInpBase> base;
  int rows = 0;
  int8_t anch_flag = 0;

 private:
  // The stored image inside the frame `frame` wide. 0 or a negative code.
  int show_stored(const tml_opaque& value, int frame);
};

}  // namespace zuk::rnm
