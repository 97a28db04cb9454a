// A table of rows and cells: its column widths shared out from the declared
// widths and the cells' measured content, its rows placed one under the
// other, drawn with its rules.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "browser/rnm/CBgrndImage.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CTableRow.h"
#include "browser/rnm/rnm_align.h"
#include "browser/rnm/rnm_table_base.h"

namespace zuk::rnm {

class CTable : public CDrawable {
 public:
  static constexpr Class clss{"CTable"};

  CTable() = default;
  CTable(const CTable&) = delete;
  CTable& operator=(const CTable&) = delete;
  ~CTable() override;

  // The table of the loader's record with its rows. Null with the error
  // recorded.
  static std::unique_ptr<CTable> ctor(CPositioner* par_posr, HAlign par_halign);

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int min_max_width(::min_max_width& mmw) override;

  int header_correction() const { return 0; }
  int footer_correction() const { return 0; }
  // The width the declared columns take of `w`.
  int fixed_col_width(std::span<column_info> colinfo, int w) const;
  // Shares `w` among the other columns. 0 or -32934.
  int nonfixed_col_width(std::span<column_info> colinfo, int w) const;

  CTableRow* row_at(std::size_t index) const { return static_cast<CTableRow*>(rows[index].get()); }
  // Every cell of every row, in order.
  template <typename Fn>
  int each_cell(Fn fn) const {
    for (const auto& r : rows) {
      for (const auto& c : static_cast<CTableRow&>(*r).cells) {
        if (const int rc = fn(static_cast<CTableCell&>(*c)); rc < 0) return rc;
      }
    }
    return 0;
  }

  drawable_list rows;
  // The declared column widths, one per column.
  std::vector<uint16_t> colinfo;
  STableBase base;
  CDrawable* focused = nullptr;
  CTableRow* focused_header = nullptr;
  CTableRow* focused_footer = nullptr;
  CPositioner* par_posr = nullptr;
  std::unique_ptr<CTableRow> header;
  std::unique_ptr<CTableRow> footer;
  std::unique_ptr<CBgrndImage> bgrnd;
  uint16_t width_len = kLenNotGiven;
  uint16_t height_len = kLenNotGiven;
  HAlign par_halign = alignAuto;
  int32_t rel = 0;
  uint16_t min_width = 0;
  // The last layout placed the rows (a table declared 0 wide or high is not
  // drawn).
  uint8_t laid_out = 0;

 private:
  int read_record(CLoader& loader);
  int read_rows(CLoader& loader);
  int lay_out(coord px, coord py, coord avail, std::span<column_info> ci, std::span<row_info> ri);
};

}  // namespace zuk::rnm
