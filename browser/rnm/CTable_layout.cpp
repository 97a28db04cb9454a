// A table's layout: the columns' widths, the cells placed along each row and
// the rows one under the other.
#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CTable.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/hmiopt/hmi_display.h"

namespace zuk::rnm {

namespace {

int place_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}


}  // namespace

// Returns the y below the table or a negative code. laid_out is cleared first and set again only
// at the end of lay_out, so a failed or skipped layout leaves it 0.
int CTable::position(coord px, coord py, coord avail) {
  laid_out = 0;
  // Inside another table the measuring is not repeated, so min_width must already hold the result
  // of an earlier min_max_width call.
  if (rnm_glob->inside_table == 0) {
    ::min_max_width mmw;
    if (const int rc = min_max_width(mmw); rc < 0) return place_failed(rc);
  }
  if (avail < min_width) return place_failed(RNM_ERR_TABLE_COLUMNS);
  y = py;
  height = 0;
  // A declared width of zero places nothing: the table keeps its y, with height 0.
  if (len_number(width_len) == 0) return y;

  std::vector<column_info> ci;
  std::vector<row_info> ri;
  try {
    ci.resize(static_cast<std::size_t>(std::max<coord>(base.columns, 0)));
    ri.resize(static_cast<std::size_t>(std::max<coord>(base.rows, 0)));
  } catch (const std::bad_alloc&) {
    return place_failed(RNM_ERR_MEMORY);
  }
  // Placing the cells can reach tables nested in their blocks, which read this flag. The saved
  // value is put back before rc is tested, so failures restore it too.
  const int8_t saved = rnm_glob->inside_table;
  rnm_glob->inside_table = 1;
  const int rc = lay_out(px, py, avail, ci, ri);
  rnm_glob->inside_table = saved;
  if (rc < 0) return place_failed(rc);
  return rc;
}

int CTable::lay_out(coord px, coord py, coord avail, std::span<column_info> ci, std::span<row_info> ri) {
  const int cs = base.cellspacing;
  const int b_c = base.col_rule();
  const int b_r = base.row_rule();
  // The cap at avail comes first and the floor second; position has already refused an avail below
  // min_width, so the result still fits.
  int w = std::min<int>(calculate_length_value(avail, avail, width_len), avail);
  w = std::max<int>(w, min_width);
  int wc = w - 2 * cs - b_c;
  wc -= fixed_col_width(ci, wc);
  each_cell([&](CTableCell& cell) {
    cell.fill_col_info(ci);
    return 0;
  });
  // This needs its own pass after the single cells: spread compares a spanning cell's need with
  // column values that must already be complete.
  each_cell([&](CTableCell& cell) {
    cell.fill_span_col_info(ci);
    return 0;
  });
  if (const int rc = nonfixed_col_width(ci, wc); rc < 0) return rc;

  long total = 2L * (cs + b_c);
  for (const column_info& c : ci) total += c.fixed_width;
  // Centring and right alignment replace the given x, as laid out before.
  int x0 = px;
  if (total < avail) {
    if (par_halign == alignCenter) x0 = static_cast<int>((avail - total) / 2);
    if (par_halign == alignRight) x0 = static_cast<int>(avail - total);
  }

  // row_height assigns the declared height while hor_pos only raises it, so running it later would
  // wipe out what the cells need.
  for (const auto& r : rows) static_cast<CTableRow&>(*r).row_height(ri);
  for (const auto& r : rows) {
    int run_x = x0 + cs + b_c;
    for (const auto& c : static_cast<CTableRow&>(*r).cells) {
      const int next = static_cast<CTableCell&>(*c).hor_pos(ci, ri, run_x);
      if (next < 0) return next;
      run_x = next;
    }
  }
  // Row heights must first include all the cells of one row, or the shortfall of a spanning cell
  // would come out too large.
  each_cell([&](CTableCell& cell) {
    cell.fill_span_row_info(ri);
    return 0;
  });

  if (len_number(height_len) == 0) return py;
  // The pixel result overwrites the member, so 50 percent of a 480-high display is kept as 240.
  if (height_len != kLenNotGiven && len_kind(height_len) == kLenPercent) {
    height_len = static_cast<uint16_t>(len_number(height_len) * g_HmiDisplayResolutionY / 100);
  }
  if (height_len != kLenNotGiven && !ri.empty()) {
    const long h = long{calculate_length_value(0, 0, height_len)} - 2 * cs - b_r;
    long sum = 0;
    for (const row_info& r : ri) sum += r.max_height;
    // Rows share the declared height in proportion and only ever grow: rows of 20 and 30 with 100
    // to fill become 40 and 60. If all are 0 they share equally.
    for (row_info& r : ri) {
      const long want = sum == 0 ? h / static_cast<long>(ri.size()) : r.max_height * h / sum;
      if (want > r.max_height) r.max_height = static_cast<int32_t>(want);
    }
  }

  int run_y = py + cs + b_r;
  int left = INT_MAX;
  int right = INT_MIN;
  for (const auto& r : rows) {
    auto& row = static_cast<CTableRow&>(*r);
    row.vert_pos(ri, run_y);
    int next = run_y;
    for (const auto& c : row.cells) {
      auto& cell = static_cast<CTableCell&>(*c);
      next = cell.vert_pos(ri, run_y);
      if (next < 0) return next;
      // Hidden placeholders are left out because hor_pos never sets their x. With no visible cell,
      // left stays above right and the table gets width 0.
      if (cell.hide == 0) {
        left = std::min<int>(left, cell.x);
        right = std::max<int>(right, cell.x + cell.width);
      }
    }
    run_y = next;
  }
  y = py;
  height = run_y - py;
  if (left <= right) {
    x = left;
    width = right - left;
  } else {
    x = x0;
    width = 0;
  }
  if (par_posr != nullptr) {
    if (const int rc = par_posr->set_new_line(y + height); rc < 0) return rc;
  }
  laid_out = 1;
  return y + height;
}

}  // namespace zuk::rnm
