// A horizontal rule: a solid black bar on a line of its own, of a declared
// width (centred when narrower than the line) and thickness.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CInline.h"

namespace zuk::rnm {

class CPositioner;

class CHr : public CInline {
 public:
  static constexpr Class clss{"CHr"};

  // The rule of the loader's current record. Null with the error recorded.
  static std::unique_ptr<CHr> ctor(CPositioner* par_posr);

  int position(coord px, coord py, coord w) override;
  int draw(Color bgrnd, CDrawWin& win) override;
  int min_max_width(::min_max_width& mmw) override;

  CPositioner* par_posr = nullptr;
  uint16_t width_len = 0xFFFF;
  uint16_t height_len = 0xFFFF;
};

}  // namespace zuk::rnm
