// One page of a log view: a marker into the log and the number of records
// from there; the records' blocks exist only while the page is active.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CBlock.h"
#include "utils/logger/log_iter.h"

namespace zuk::rnm {

class CLog;

// A page ends after the record that takes its records' images past this.
inline constexpr int kLogPageBytes = 0x7FF;

class CLogPage : public CBlock {
 public:
  static constexpr Class clss{"CLogPage"};

  CLogPage() = default;

  // Measures the page from the reading's current place (which the view has
  // open). Null with the error recorded (-32917 when the place cannot be
  // marked).
  static std::unique_ptr<CLogPage> ctor(CLog* parent, CPositioner* par_posr, Color b_grnd);

  int is_last() const { return last_page; }
  int is_empty() const { return records == 0 ? 1 : 0; }
  // Builds the records (placed at the stored position with `set_pos`). 0
  // or a negative code.
  int activate(int set_pos);
  void deactivate();

  int draw(Color bgrnd_color, CDrawWin& win) override;
  int position(coord px, coord py, coord w) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int min_max_width(::min_max_width& mmw) override;

  CLog* parent = nullptr;
  uint8_t last_page = 0;
  uint8_t active = 0;
  int32_t records = 0;
  tml_log_marker marker;
  coord pos_x = 0;
  coord pos_y = 0;
  coord pos_w = 0;

 private:
  int measure(Color b_grnd);
  int build_records();
  // Activated when any of it lies in the window, else deactivated.
  int follow_window(const CDrawWin& win);
};

}  // namespace zuk::rnm
