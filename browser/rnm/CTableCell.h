// One cell of a table row: a cell read from the screen image with its
// content block, an empty cell filling a short row, or a hidden placeholder
// for a column or row covered by a spanning cell. Cells are placed by their
// table, in the table's parent coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "browser/rnm/CBgrndImage.h"
#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_align.h"
#include "browser/rnm/rnm_table_base.h"

namespace zuk::rnm {

class CTableCell : public CDrawable {
 public:
  static constexpr Class clss{"CTableCell"};

  CTableCell();
  CTableCell(const CTableCell&) = delete;
  CTableCell& operator=(const CTableCell&) = delete;
  ~CTableCell() override;

  // A cell read from the loader's record, or an empty one (`empty_cell` 1)
  // that reads nothing. Null with the error recorded.
  static std::unique_ptr<CTableCell> ctor(STableBase* base, coord row, coord col, int empty_cell);
  // A hidden placeholder with the spans that remain of its spanning cell.
  static std::unique_ptr<CTableCell> ctor2(STableBase* base, coord row, coord col, coord rowspan,
                                           coord colspan);

  int draw(Color bgrnd, CDrawWin& win) override;
  // Cells are placed by their table.
  int position(coord /*px*/, coord py, coord /*pwidth*/) override { return py; }
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int min_max_width(::min_max_width& mmw) override;

  // The cell's share of its columns' minimum and maximum.
  void fill_col_info(std::span<column_info> colinfo) const;
  void fill_span_col_info(std::span<column_info> colinfo) const;
  // Places the cell from `px`; the next cell's x or a negative code.
  int hor_pos(std::span<const column_info> colinfo, std::span<row_info> rowinfo, coord px);
  // Places the cell at `py`; the next row's y or -32938.
  int vert_pos(std::span<const row_info> rowinfo, coord py);
  void fill_span_row_info(std::span<row_info> rowinfo) const;
  // What the cell needs beyond the columns it spans.
  int min_span_width(std::span<column_info> colinfo) { return span_width(colinfo, 0); }
  int max_span_width(std::span<column_info> colinfo) { return span_width(colinfo, 1); }

  // The spanned columns and rows, cut at the table's counts.
  int col_end() const;
  int row_end() const;

  STableBase* base = nullptr;
  std::unique_ptr<CBlock> block;
  std::unique_ptr<CBgrndImage> bgrnd;
  int32_t hide = 0;
  coord col = 0;
  coord row = 0;
  coord colspan = 1;
  coord rowspan = 1;
  HAlign halign = alignLeft;
  VAlign valign = alignMiddle;
  Color background;
  uint16_t width_len = kLenNotGiven;
  uint16_t height_len = kLenNotGiven;
  coord min_width = 0;
  coord max_width = 0;

 private:
  int read_record();
  int span_width(std::span<column_info> colinfo, int min_max_flag);
};

}  // namespace zuk::rnm
