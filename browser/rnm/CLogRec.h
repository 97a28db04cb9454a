// One record of a log page: the log reader's next rendering, measured, or
// built as blocks from its compiled image.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CBlock.h"

namespace zuk::rnm {

class CLogRec : public CBlock {
 public:
  static constexpr Class clss{"CLogRec"};

  CLogRec() = default;

  // Reads the next record; with `virt` only measures it. Null with -32917
  // recorded.
  static std::unique_ptr<CLogRec> ctor(CPositioner* par_posr, Color b_grnd, int virt);

  coord get_bin_size() const { return bin_size; }
  int is_last() const { return last_rec; }
  int is_empty() const { return bin_size == 0 ? 1 : 0; }

  coord bin_size = 0;
  uint8_t last_rec = 0;

 private:
  int build(const uint8_t* image, std::size_t size);
};

}  // namespace zuk::rnm
