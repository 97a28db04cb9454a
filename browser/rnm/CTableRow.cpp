// A table row: its cells read from the loader, placeholders under spanning
// cells and empty cells completing short rows.
#include "browser/rnm/CTableRow.h"

#include <new>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/hmiopt/hmi_display.h"

namespace zuk::rnm {

namespace {

int row_recorded() {
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : RNM_ERR_INIT;
}

int row_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

}  // namespace

CTableRow::~CTableRow() { cells.clear(); }

CTableCell* CTableRow::cell_at(std::size_t index) const {
  return index < cells.size() ? static_cast<CTableCell*>(cells[index].get()) : nullptr;
}

CTableCell* first_cell(const CTableRow* row) { return row != nullptr ? row->cell_at(0) : nullptr; }

CTableCell* next_cell(const CTableRow* row, const CTableCell* cell) {
  if (row == nullptr || cell == nullptr) return nullptr;
  for (std::size_t i = 0; i < row->cells.size(); ++i) {
    if (row->cells[i].get() == cell) return row->cell_at(i + 1);
  }
  return nullptr;
}

std::unique_ptr<CTableRow> CTableRow::ctor(STableBase* nbase, coord nrow, CTableRow* nprev) {
  record_last_object(clss);
  auto self = rnm_alloc<CTableRow>();
  if (!self) return nullptr;
  self->base = nbase;
  self->row = nrow;
  self->prev = nprev;
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) {
    row_failed(RNM_ERR_RUNTIME);
    return nullptr;
  }
  // The record's bytes after its END hold the row's alignments, not a
  // height: rows have no declared height, and the compiler has already
  // handed the alignments down to the row's cells.
  if (loader->get_bin_data() == nullptr) return nullptr;
  if (const int rc = self->read_cells(*loader); rc < 0) {
    row_failed(rc);
    return nullptr;
  }
  return self;
}

int CTableRow::append(std::unique_ptr<CTableCell> cell) {
  if (!cell) return row_recorded();
  if (++base->cells > kTableCellsMax) return RNM_ERR_MEMORY;
  try {
    cells.push_back(std::move(cell));
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  // A row wider than the table so far widens the rows above it.
  const auto c = static_cast<coord>(cells.size());
  if (c > base->columns) return fill_column_by_empty_cell(prev, c - 1);
  return 0;
}

int CTableRow::read_cells(CLoader& loader) {
  // The cell of the row above in the column the next cell takes.
  const auto above = [&] { return prev != nullptr ? prev->cell_at(cells.size()) : nullptr; };
  const auto covered = [&](const CTableCell* pc) { return pc != nullptr && pc->rowspan >= 2; };
  const auto col = [&] { return static_cast<coord>(cells.size()); };
  const auto cover = [&](const CTableCell& pc) {
    return append(CTableCell::ctor2(base, row, col(), pc.rowspan - 1, pc.colspan));
  };
  for (;;) {
    if (const CTableCell* pc = above(); covered(pc)) {
      if (const int rc = cover(*pc); rc < 0) return rc;
      continue;
    }
    // Checked before each read, so that a row without cells reads none.
    if (loader.get_last_block_flag() != 0) break;
    if (const int rc = append(CTableCell::ctor(base, row, col(), 0)); rc < 0) return rc;
    for (;;) {
      const CTableCell& last = *cell_at(cells.size() - 1);
      if (last.colspan < 2) break;
      const int rc = append(CTableCell::ctor2(base, row, col(), last.rowspan, last.colspan - 1));
      if (rc < 0) return rc;
    }
  }
  while (col() < base->columns) {
    const CTableCell* pc = above();
    const int rc = covered(pc) ? cover(*pc) : append(CTableCell::ctor(base, row, col(), 1));
    if (rc < 0) return rc;
  }
  cellsnum = col();
  loader.state = LDR_ST_TABLE_ROW;
  return 0;
}

int CTableRow::fill_column_by_empty_cell(CTableRow* r, coord cell_index) {
  for (; r != nullptr; r = r->prev) {
    // Only a row that ends just before the new column takes a cell in it.
    if (r->cells.size() != static_cast<std::size_t>(cell_index)) continue;
    if (++r->base->cells > kTableCellsMax) return RNM_ERR_MEMORY;
    auto cell = CTableCell::ctor(r->base, r->row, cell_index, 1);
    if (!cell) return row_recorded();
    try {
      r->cells.push_back(std::move(cell));
    } catch (const std::bad_alloc&) {
      return RNM_ERR_MEMORY;
    }
    ++r->cellsnum;
  }
  return 0;
}

void CTableRow::row_height(std::span<row_info> rowinfo) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rowinfo.size()) return;
  rowinfo[static_cast<std::size_t>(row)].max_height =
      calculate_length_value(static_cast<int16_t>(g_HmiDisplayResolutionY), 0, height_len);
}

int CTableRow::vert_pos(std::span<const row_info> rowinfo, coord py) {
  if (row < 0 || static_cast<std::size_t>(row) >= rowinfo.size()) return py;
  const int s = row == 0 ? base->cellspacing + base->row_rule() : 0;
  y = py - s;
  height = rowinfo[static_cast<std::size_t>(row)].max_height + s;
  return y + height;
}

int CTableRow::draw(Color bgrnd, CDrawWin& win) {
  const std::size_t count = cells.size();
  for (std::size_t i = 0; i < count; ++i) {
    CDrawable& c = *cells[win.reverse_bypass != 0 ? count - 1 - i : i];
    if (const int rc = c.draw(bgrnd, win); rc < 0) return row_failed(rc);
  }
  return 0;
}

void CTableRow::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  for (const auto& c : cells) c->update_global_pos(par_x_glob, par_y_glob);
}

int8_t CTableRow::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  return static_cast<int8_t>(group_unset_old_focus(focused, cells, new_focus, old_focus));
}

int CTableRow::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  if (const int rc = group_set_focus(focused, cells, param, win, out_focus); rc < 0) return row_failed(rc);
  return 0;
}

}  // namespace zuk::rnm
