// A variable shown as text: a formatted text whose units are cut afresh
// from the variable's current value at every layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browser/rnm/CFormattedText.h"
#include "utils/common/result.h"
#include "varlib/logic/compiled_logic.h"

namespace zuk::rnm {

class CRendVar : public CFormattedText {
 public:
  static constexpr Class clss{"CRendVar"};

  // From the loader's current variable record. Null with the error recorded.
  static std::unique_ptr<CRendVar> ctor(CPositioner* posr, int8_t anch_flag);

  // The variable's value through its formatter, in the renderer's scope;
  // -32906 or -32901 recorded on failure.
  zuk::Result<std::string> getvar_text() const;

  coord get_left() const override { return x; }
  coord get_right() const override { return x + width; }
  int position(coord px, coord py, coord pwidth) override;
  int min_max_width(::min_max_width& mmw) override;

  getvar gv;
};

}  // namespace zuk::rnm
