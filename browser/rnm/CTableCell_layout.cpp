// A cell's measuring and placing, and its share of its columns and rows.
#include <algorithm>

#include "browser/rnm/CTableCell.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/hmiopt/hmi_display.h"

namespace zuk::rnm {

namespace {

// Records the code in the shared error state and hands it back, so a caller can fail in one return
// statement.
int cell_layout_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

uint16_t u16_clamp(long v) { return static_cast<uint16_t>(std::clamp<long>(v, 0, 0xFFFF)); }

// Rounds up for the non-negative values used here, so shares never add up to less than was asked:
// 7 over 3 gives 3. A zero divisor gives 0.
long ceil_div(long a, long b) { return b == 0 ? 0 : (a + b - 1) / b; }

// Raises the spanned columns' values (min or max) to what `need` asks.
template <typename Get>
void spread(std::span<column_info> ci, int from, int to, long need, Get get) {
  // Fixed columns count towards the need but are never raised themselves; what they don't cover
  // falls on the open ones.
  long fixed = 0;
  long open = 0;
  for (int i = from; i < to; ++i) {
    column_info& c = ci[static_cast<std::size_t>(i)];
    (c.fixed_width != 0 ? fixed : open) += get(c);
  }
  if (fixed + open >= need) return;
  bool first = true;
  // Open columns grow in proportion to what they hold. With a need of 100, a fixed 20 and open
  // columns of 10 and 30, the open ones become 80 * 10 / 40 = 20 and 80 * 30 / 40 = 60.
  for (int i = from; i < to; ++i) {
    column_info& c = ci[static_cast<std::size_t>(i)];
    if (c.fixed_width != 0) continue;
    // If the open columns all hold 0 there is no proportion to go by, so the first of them takes
    // the whole remainder and the others stay at 0.
    if (open == 0) {
      if (first) get(c) = static_cast<coord>(need - fixed);
    } else {
      get(c) = static_cast<coord>(ceil_div((need - fixed) * get(c), open));
    }
    first = false;
  }
}

}  // namespace

int CTableCell::min_max_width(::min_max_width& mmw) {
  const int pad = 2 * base->cellpadding + base->col_rule();
  long lo = 0;
  long hi = 0;
  if (block) {
    if (const int rc = block->min_max_width(mmw); rc < 0) return cell_layout_failed(rc);
    lo = mmw.min_width + pad;
    hi = mmw.max_width + pad;
  }
  if (width_len != kLenNotGiven) {
    const long n = len_number(width_len);
    // A pixel width can only raise the minimum, so content is never squeezed below its own need,
    // but it replaces the maximum outright.
    if (len_kind(width_len) == kLenPixels) {
      lo = std::max(lo, n);
      hi = n;
    } else if (len_kind(width_len) == kLenPercent) {
      // A percentage is turned round into the full width at which that share holds the content: 30
      // at 25 percent gives 120. The zero tests keep the division valid.
      lo = lo == 0 || n == 0 ? 0 : lo * 100 / n;
      hi = hi == 0 || n == 0 ? 0 : hi * 100 / n;
    }
  }
  mmw.min_width = u16_clamp(lo);
  mmw.max_width = u16_clamp(hi);
  // The members keep the cell's real need, capped to fit a coord, even when a spanning cell
  // reports 0 through mmw. span_width and the fill functions read them later, so this method must
  // run before those.
  min_width = static_cast<coord>(std::min<long>(lo, 0x7FFF));
  max_width = static_cast<coord>(std::min<long>(hi, 0x7FFF));
  // A spanning cell is shared out over its columns apart.
  if (colspan >= 2) mmw.min_width = mmw.max_width = 0;
  return 0;
}

// The test uses the span as cut by col_end, not colspan: a cell declared 3 wide in the last column
// has only one column left and counts as a single one.
void CTableCell::fill_col_info(std::span<column_info> ci) const {
  if (hide != 0 || col_end() - col != 1 || static_cast<std::size_t>(col) >= ci.size()) return;
  column_info& c = ci[static_cast<std::size_t>(col)];
  c.min_width = std::max(c.min_width, min_width);
  c.max_width = std::max(c.max_width, max_width);
}

void CTableCell::fill_span_col_info(std::span<column_info> ci) const {
  const int to = std::min<int>(col_end(), static_cast<int>(ci.size()));
  if (hide != 0 || to - col < 2) return;
  spread(ci, col, to, min_width, [](column_info& c) -> coord& { return c.min_width; });
  spread(ci, col, to, max_width, [](column_info& c) -> coord& { return c.max_width; });
}

// Gives the shortfall of the spanned columns: a cell needing 120 over columns of 40 and 50 returns
// 30, and 0 if they suffice.
int CTableCell::span_width(std::span<column_info> ci, int min_max_flag) {
  const int to = std::min<int>(col_end(), static_cast<int>(ci.size()));
  if (to - col < 2) return 0;
  if (!block) {
    // This also changes the cell: without content it gives up any declared width, so
    // fill_span_col_info later asks nothing for it.
    min_width = max_width = 0;
    return 0;
  }
  long have = 0;
  for (int i = col; i < to; ++i) {
    const column_info& c = ci[static_cast<std::size_t>(i)];
    have += min_max_flag == 0 ? c.min_width : c.max_width;
  }
  const long need = min_max_flag == 0 ? min_width : max_width;
  return static_cast<int>(std::max<long>(need - have, 0));
}

// Returns px plus the cell's own column only, even when it spans more, because the hidden
// placeholders after it each advance by theirs. With columns of 40 and 60 and px 10, a cell
// spanning both is 100 wide and returns 50; its placeholder returns 110.
int CTableCell::hor_pos(std::span<const column_info> ci, std::span<row_info> ri, coord px) {
  const auto own = [&]() -> int {
    return static_cast<std::size_t>(col) < ci.size() ? ci[static_cast<std::size_t>(col)].fixed_width : 0;
  };
  if (hide != 0) return px + own();
  long w = 0;
  for (int i = col; i < col_end() && static_cast<std::size_t>(i) < ci.size(); ++i) {
    w += ci[static_cast<std::size_t>(i)].fixed_width;
  }
  x = px;
  width = static_cast<coord>(w);
  const int pad = base->cellpadding;
  long h = 2L * pad + base->col_rule();
  if (block) {
    // The block is laid out at y 0 just to learn its height; vert_pos gives it the real y once the
    // row heights are known.
    const int rc = block->position(px + pad, 0, static_cast<coord>(w - base->col_rule() - 2 * pad));
    if (rc < 0) return cell_layout_failed(rc);
    h += block->height;
  }
  h = std::max<long>(h, calculate_length_value(static_cast<int16_t>(g_HmiDisplayResolutionY), 0, height_len));
  // A cell spanning rows must not put its whole height on its first row; fill_span_row_info shares
  // it out afterwards.
  if (rowspan < 2 && static_cast<std::size_t>(row) < ri.size()) {
    row_info& r = ri[static_cast<std::size_t>(row)];
    r.max_height = static_cast<int32_t>(std::max<long>(r.max_height, h));
  }
  return px + own();
}

void CTableCell::fill_span_row_info(std::span<row_info> ri) const {
  if (hide != 0 || !block || rowspan < 2) return;
  const int to = std::min<int>(row_end(), static_cast<int>(ri.size()));
  const long need = block->height + 2L * base->cellpadding + base->col_rule();
  long have = 0;
  for (int i = row; i < to; ++i) have += ri[static_cast<std::size_t>(i)].max_height;
  if (have >= need) return;
  long left = need - have;
  // Rounding the step up and capping it by what is left avoids overshooting: 10 missing over a
  // rowspan of 3 adds 4, 4 and 2.
  const long step = ceil_div(left, rowspan);
  for (int i = row; i < to && left > 0; ++i) {
    const long grow = std::min(step, left);
    ri[static_cast<std::size_t>(i)].max_height += static_cast<int32_t>(grow);
    left -= grow;
  }
}

// As in hor_pos, the result moves on by the cell's own row only, while the height covers every
// spanned row.
int CTableCell::vert_pos(std::span<const row_info> ri, coord py) {
  const auto own = [&]() -> long {
    return static_cast<std::size_t>(row) < ri.size() ? ri[static_cast<std::size_t>(row)].max_height : 0;
  };
  if (hide != 0) return static_cast<int>(py + own());
  long h = 0;
  for (int i = row; i < row_end() && static_cast<std::size_t>(i) < ri.size(); ++i) {
    h += ri[static_cast<std::size_t>(i)].max_height;
  }
  y = py;
  height = static_cast<coord>(h);
  if (block) {
    const long inner = h - (2L * base->cellpadding + base->col_rule());
    const long spare = inner - block->height;
    long down = 0;
    switch (valign) {
      case alignBottom:
        down = spare;
        break;
      case alignMiddle:
        // Halves are rounded down for negative spare too, so content taller than the cell shifts
        // up: a spare of 5 gives 2, and -3 gives -2.
        down = spare >= 0 ? spare / 2 : -((1 - spare) / 2);
        break;
      case alignTop:
      case alignBaseline:
        break;
      default:
        return cell_layout_failed(RNM_ERR_RUNTIME);
    }
    block->y = static_cast<coord>(py + base->cellpadding + down);
  }
  return static_cast<int>(py + own());
}

}  // namespace zuk::rnm
