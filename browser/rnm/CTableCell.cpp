// A table cell: its record, its content block, drawing with its rules, and
// focus passed to its content.
#include "browser/rnm/CTableCell.h"

#include <algorithm>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "utils/common/byte_order.h"

namespace zuk::rnm {

namespace {

// Bytes of a cell record before its background image.
constexpr std::size_t kCellHead = 11;

// Turns a null from the loader or a constructor into the code recorded for it, or RNM_ERR_INIT if
// there is none.
int cell_recorded() {
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : RNM_ERR_INIT;
}

int cell_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}


}  // namespace

CTableCell::CTableCell() : background(COLOR_TRANSP) {}

CTableCell::~CTableCell() {
  block.reset();
  bgrnd.reset();
}

// With empty_cell set no record is read, so the loader does not move and the cell has no content
// block.
std::unique_ptr<CTableCell> CTableCell::ctor(STableBase* nbase, coord nrow, coord ncol, int empty_cell) {
  record_last_object(clss);
  auto self = rnm_alloc<CTableCell>();
  if (!self) return nullptr;
  self->base = nbase;
  self->row = nrow;
  self->col = ncol;
  if (empty_cell != 0) return self;
  if (const int rc = self->read_record(); rc < 0) {
    cell_failed(rc);
    return nullptr;
  }
  return self;
}

// Makes a cell that holds a grid place without being shown: hide makes draw and set_focus pass
// over it, and the table's span check skips it. It reads nothing from the loader.
std::unique_ptr<CTableCell> CTableCell::ctor2(STableBase* nbase, coord nrow, coord ncol, coord nrowspan,
                                              coord ncolspan) {
  record_last_object(clss);
  auto self = rnm_alloc<CTableCell>();
  if (!self) return nullptr;
  self->base = nbase;
  self->row = nrow;
  self->col = ncol;
  self->rowspan = nrowspan;
  self->colspan = ncolspan;
  self->hide = 1;
  return self;
}

int CTableCell::read_record() {
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) return RNM_ERR_RUNTIME;
  const uint8_t* at = loader->get_bin_data();
  if (at == nullptr) return cell_recorded();
  const uint8_t* end = loader->p;
  // Guarantees the fixed reads up to byte 10; the background image then gets the bytes that
  // follow.
  if (end < at || static_cast<std::size_t>(end - at) < kCellHead) return RNM_ERR_LOADER;
  const std::span<const uint8_t> rec(at, static_cast<std::size_t>(end - at));
  width_len = zuk::le::read16(rec, 2);
  height_len = zuk::le::read16(rec, 4);
  // Spans are signed bytes, so 0 and negative values can arrive here; col_end and row_end count
  // them as 1.
  rowspan = static_cast<int8_t>(rec[6]);
  colspan = static_cast<int8_t>(rec[7]);
  // The ranges are checked before the casts, so no value above the last accepted alignment reaches
  // the enums.
  if (rec[8] > alignCenter || rec[9] > alignBaseline) return RNM_ERR_RUNTIME;
  halign = static_cast<HAlign>(rec[8]);
  valign = static_cast<VAlign>(rec[9]);
  background = rec[10];
  const uint8_t* pnt = at + kCellHead;
  bgrnd = CBgrndImage::ctor(0, pnt, end);
  if (!bgrnd) return cell_recorded();
  const int last = loader->get_last_block_flag();
  if (last < 0) return last;
  // 0 means a content block follows, while a positive flag closes the cell at once and leaves
  // block null, which the other methods allow for.
  if (last == 0) {
    const ldr_obj_type type = loader->get_next_obj_type();
    if (type == LDR_ERROR) return cell_recorded();
    block = CBlock::ctor(nullptr, type, halign, background);
    if (!block) return cell_recorded();
  }
  loader->state = LDR_ST_TABLE_CELL;
  return 0;
}

// The column after the cell's last one, kept within the table: col 1 with colspan 3 in a table of
// 3 columns gives 3. The inner max on the columns keeps the upper bound from dropping below col,
// which std::clamp requires.
int CTableCell::col_end() const {
  return std::clamp<int>(col + std::max<coord>(colspan, 1), col, std::max<coord>(base->columns, col));
}

// Works like col_end for rows. The table sets base->rows after its last row is read, so the result
// counts from then on.
int CTableCell::row_end() const {
  return std::clamp<int>(row + std::max<coord>(rowspan, 1), row, std::max<coord>(base->rows, row));
}

void CTableCell::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  if (block) block->update_global_pos(par_x_glob, par_y_glob);
}

int8_t CTableCell::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  if (block) {
    // The content is asked first, and a non-zero answer from it ends the search before the cell
    // itself is considered.
    if (const int8_t answer = block->unset_old_focus(new_focus, old_focus); answer != 0) return answer;
  }
  return CDrawable::unset_old_focus(new_focus, old_focus);
}

int CTableCell::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  if (hide != 0 || !block) {
    *out_focus = nullptr;
    return 0;
  }
  return block->set_focus(param, win, out_focus);
}

int CTableCell::draw(Color bgrnd_color, CDrawWin& win) {
  if (hide != 0) return 0;
  const int cs = base->cellspacing;
  const int b_r = base->row_rule();
  const int b_c = base->col_rule();
  coord gx = 0;
  coord gy = 0;
  win.global_pos(x, y, gx, gy);
  int x0 = gx;
  int y0 = gy;
  int x1 = x0 + width;
  int y1 = y0 + height;
  // Cells at the table's edge reach out over the outer spacing and rule: with a spacing of 2 and a
  // rule of 1, the first row starts 3 higher.
  if (row == 0) y0 -= cs + b_r;
  if (col == 0) x0 -= cs + b_c;
  // Just the spacing is added at the far edges, because the bottom and right rules are drawn
  // inside y1 and x1.
  if (row + rowspan == base->rows) y1 += cs;
  if (col + colspan == base->columns) x1 += cs;
  // Sticking out sideways is an error, while a cell partly above or below the window is normal and
  // its rules are checked against the window height further down.
  if (x0 < 0 || x1 > win.width) return cell_failed(RNM_ERR_POSITION);

  // A background image wins over the colour. After a colour fill, bgrnd_color changes too, so that
  // the content is drawn against what is really behind it.
  if (bgrnd && bgrnd->is_set() != 0) {
    if (const int rc = bgrnd->draw_alt(*this, win); rc < 0) return cell_failed(rc);
  } else if (background != bgrnd_color && background != COLOR_TRANSP) {
    if (const int rc = fill(background, win); rc < 0) return cell_failed(rc);
    bgrnd_color = background;
  }
  if (block) {
    if (const int rc = block->draw(bgrnd_color, win); rc < 0) return cell_failed(rc);
  }
  const table_border& b = base->border;
  if (b_r != 0) {
    // Only the first row draws a top rule. Every cell draws its bottom one, so neighbours in a
    // column share a line instead of drawing it twice.
    if (row == 0 && y0 >= 0 && y0 < win.height) {
      const int rc = win.draw_hor_line(x0, y0, x1 - x0, b_r, b.border_style, b.color);
      if (rc < 0) return cell_failed(rc);
    }
    if (y1 >= 0 && y1 <= win.height) {
      const int rc = win.draw_hor_line(x0, y1 - b_r, x1 - x0, b_r, b.border_style, b.color);
      if (rc < 0) return cell_failed(rc);
    }
  }
  // Vertical rules are cut to the window: y0 -10 and y1 30 in a window 20 high give top 0 and
  // length 20. As with the rows, the left rule is drawn by the first column alone.
  if (b_c != 0 && y1 > 0 && y0 < win.height) {
    const int top = std::max(y0, 0);
    const int len = std::min<int>(y1, win.height) - top;
    if (col == 0) {
      const int rc = win.draw_vert_line(x0, top, len, b_c, b.border_style, b.color);
      if (rc < 0) return cell_failed(rc);
    }
    const int rc = win.draw_vert_line(x1 - b_c, top, len, b_c, b.border_style, b.color);
    if (rc < 0) return cell_failed(rc);
  }
  return 0;
}

}  // namespace zuk::rnm
