// One row of a table: exactly one cell per column, in column order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CTableCell.h"
#include "browser/rnm/rnm_table_base.h"

namespace zuk::rnm {

class CTableRow : public CDrawable {
 public:
  static constexpr Class clss{"CTableRow"};

  CTableRow() = default;
  CTableRow(const CTableRow&) = delete;
  CTableRow& operator=(const CTableRow&) = delete;
  ~CTableRow() override;

  // The row of the loader's record and its cells; `prev` is the row read
  // before it (null for the first). Null with the error recorded.
  static std::unique_ptr<CTableRow> ctor(STableBase* base, coord row, CTableRow* prev);

  int draw(Color bgrnd, CDrawWin& win) override;
  // Rows are placed by their table.
  int position(coord /*px*/, coord py, coord /*pwidth*/) override { return py; }
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int min_max_width(::min_max_width& /*mmw*/) override { return 0; }

  // Places the row at `py`; the next row's y.
  int vert_pos(std::span<const row_info> rowinfo, coord py);
  void row_height(std::span<row_info> rowinfo) const;
  CTableCell* cell_at(std::size_t index) const;
  // Gives column `cell_index` an empty cell in this row and every row read
  // before it. 0 or the recorded code.
  static int fill_column_by_empty_cell(CTableRow* row, coord cell_index);

  drawable_list cells;
  STableBase* base = nullptr;
  CDrawable* focused = nullptr;
  // The row read before this one.
  CTableRow* prev = nullptr;
  coord row = 0;
  coord cellsnum = 0;
  uint16_t height_len = kLenNotGiven;

 private:
  int append(std::unique_ptr<CTableCell> cell);
  int read_cells(CLoader& loader);
};

CTableCell* first_cell(const CTableRow* row);
CTableCell* next_cell(const CTableRow* row, const CTableCell* cell);

}  // namespace zuk::rnm
