// A table's measuring and the sharing of a width among its columns.
#include <algorithm>
#include <new>
#include <vector>

#include "browser/rnm/CTable.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

namespace {

int width_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

uint16_t clamp16(long v) { return static_cast<uint16_t>(std::clamp<long>(v, 0, 0xFFFF)); }

// Gives the full width of which q percent holds v: 50 at 25 percent is 200. Zero input gives 0,
// and large results are capped at 0xFFFF.
uint16_t percent_of(uint16_t v, int q) { return v == 0 || q == 0 ? 0 : clamp16(long{v} * 100 / q); }

}  // namespace

// Measures the cells into per-column minimums and maximums, adds them up, then adds what spanning
// cells still lack. The cells' own widths are set on the way and used again by lay_out.
int CTable::min_max_width(::min_max_width& mmw) {
  std::vector<column_info> ci;
  try {
    ci.resize(static_cast<std::size_t>(std::max<coord>(base.columns, 0)));
  } catch (const std::bad_alloc&) {
    return width_failed(RNM_ERR_MEMORY);
  }
  // A declared pixel width is only the starting maximum; wider content in the column can still
  // raise it.
  for (std::size_t i = 0; i < ci.size() && i < colinfo.size(); ++i) {
    if (colinfo[i] != kLenNotGiven && len_kind(colinfo[i]) == kLenPixels) {
      ci[i].max_width = len_number(colinfo[i]);
    }
  }
  const int rc = each_cell([&](CTableCell& cell) {
    if (const int r = cell.min_max_width(mmw); r < 0) {
      RNM_TRACE_FAIL();
      return r;
    }
    // Spanning cells report 0 here, so they don't load their whole need onto their first column.
    if (cell.col >= 0 && static_cast<std::size_t>(cell.col) < ci.size()) {
      column_info& c = ci[static_cast<std::size_t>(cell.col)];
      c.min_width = static_cast<coord>(std::max<int>(c.min_width, mmw.min_width));
      c.max_width = static_cast<coord>(std::max<int>(c.max_width, mmw.max_width));
    }
    return 0;
  });
  if (rc < 0) return width_failed(rc);
  long lo = 2L * base.cellspacing + base.col_rule();
  long hi = lo;
  for (const column_info& c : ci) {
    lo += c.min_width;
    hi += c.max_width;
  }
  int span_min = 0;
  int span_max = 0;
  // Only the largest shortfall is added, not the sum: cells lacking 10 and 25 add 25. The minimum
  // and maximum are tracked apart and may come from different cells.
  each_cell([&](CTableCell& cell) {
    span_min = std::max(span_min, cell.min_span_width(ci));
    span_max = std::max(span_max, cell.max_span_width(ci));
    return 0;
  });
  mmw.min_width = clamp16(lo + span_min);
  mmw.max_width = clamp16(hi + span_max);
  mmw.br_before = mmw.br_after = 1;
  if (width_len != kLenNotGiven) {
    const int n = len_number(width_len);
    if (len_kind(width_len) == kLenPixels) {
      mmw.min_width = std::max<uint16_t>(mmw.min_width, static_cast<uint16_t>(n));
      mmw.max_width = std::max<uint16_t>(mmw.max_width, static_cast<uint16_t>(n));
    } else if (len_kind(width_len) == kLenPercent) {
      mmw.min_width = percent_of(mmw.min_width, n);
      mmw.max_width = percent_of(mmw.max_width, n);
    }
  }
  // Kept for position, which refuses less space than this, and for lay_out, which uses it as the
  // floor of the table's width.
  min_width = mmw.min_width;
  return 0;
}

// Settles percentage and pixel columns and returns how much of w they use; lay_out subtracts that
// before sharing out the rest.
int CTable::fixed_col_width(std::span<column_info> ci, int w) const {
  if (colinfo.empty()) return 0;
  int rest = w;
  for (std::size_t i = 0; i < colinfo.size() && i < ci.size(); ++i) {
    const uint16_t len = colinfo[i];
    if (len == kLenNotGiven) continue;
    column_info& c = ci[i];
    const int n = len_number(len);
    switch (len_kind(len)) {
      case kLenPercent: {
        // Percentages are taken of the full w, not of what earlier columns left, so the order of
        // columns doesn't alter them.
        const int px = w * n / 100;
        rest -= px;
        c.fixed_width = static_cast<coord>(std::max<int>(c.min_width, px));
        break;
      }
      case kLenPixels: {
        rest -= n;
        // With w at 100 and columns of 70 and 50, the second brings rest to -20 and is cut to 30,
        // and rest goes back to 0.
        int fixed = std::max<int>(n, c.min_width);
        // Columns past the width are cut to what is left of it.
        if (rest < 0) {
          fixed += rest;
          rest = 0;
        }
        c.fixed_width = fixed;
        break;
      }
      // Relative columns keep a fixed_width of 0, which is how nonfixed_col_width recognises them
      // as still open.
      case kLenRelative:
        c.rel_width = static_cast<coord>(n);
        break;
      default:
        break;
    }
  }
  return w - rest;
}

// Here w is only what the fixed columns left over; total adds their widths back to give the limit
// for all columns together.
int CTable::nonfixed_col_width(std::span<column_info> ci, int w) const {
  long total = w;
  long sum = 0;
  std::vector<std::size_t> open;
  try {
    open.reserve(ci.size());
  } catch (const std::bad_alloc&) {
    return width_failed(RNM_ERR_MEMORY);
  }
  for (std::size_t i = 0; i < ci.size(); ++i) {
    column_info& c = ci[i];
    total += c.fixed_width;
    if (c.fixed_width != 0) continue;
    open.push_back(i);
    if (c.rel_width != 0) continue;
    // An empty column still shows as a thin one.
    if (c.max_width == 0) c.min_width = c.max_width = 2;
    sum += c.max_width;
  }
  if (rel != 0) {
    // Relative columns divide what the content columns leave: a spare of 300 with rel 3 gives a
    // column of weight 2 a maximum of 200. If content already exceeds w, the whole of w is used as
    // the basis instead.
    long spare = w - sum;
    if (spare < 0) spare = w;
    for (const std::size_t i : open) {
      column_info& c = ci[i];
      if (c.rel_width == 0) continue;
      c.max_width = static_cast<coord>(std::max<long>(c.min_width, c.rel_width * (spare / rel)));
      sum += c.max_width;
    }
  }
  if (sum == 0) return 0;
  long wr = w;
  const bool width_given = width_len != kLenNotGiven;
  std::vector<std::size_t> second;
  try {
    second.reserve(open.size());
  } catch (const std::bad_alloc&) {
    return width_failed(RNM_ERR_MEMORY);
  }
  // Settles columns whose proportional share breaks a bound and takes them out of wr and sum, so
  // later shares adjust. With a given width of 100, maximums 100 and 300 and minimums 40 and 50,
  // the first share of 25 is raised to 40; the second column then gets the remaining 60.
  for (const std::size_t i : open) {
    column_info& c = ci[i];
    const long share = sum > 0 ? c.max_width * wr / sum : 0;
    long take = -1;
    // Without a declared table width a column stops at its maximum, so the table may end up
    // narrower than the space offered.
    if (!width_given && c.max_width < share) {
      take = c.max_width;
    } else if (c.min_width > share) {
      take = c.min_width;
    }
    if (take < 0) {
      second.push_back(i);
      continue;
    }
    c.fixed_width = static_cast<coord>(take);
    wr -= take;
    sum -= c.max_width;
  }
  bool shrunk = false;
  for (const std::size_t i : second) {
    column_info& c = ci[i];
    const long take = sum > 0 ? c.max_width * wr / sum : 0;
    if (take < c.max_width) shrunk = true;
    c.fixed_width = static_cast<coord>(take);
  }
  long used = 0;
  for (const column_info& c : ci) used += c.fixed_width;
  if (used > total) return width_failed(RNM_ERR_TABLE_COLUMNS);
  // Divisions round down, so the last column takes the remainder: three equal shares of 100 give
  // 33, 33 and 34. If no width was given and nothing shrank, the columns keep their natural
  // widths.
  if ((width_given || shrunk) && !ci.empty()) {
    ci.back().fixed_width = static_cast<coord>(ci.back().fixed_width + (total - used));
  }
  return 0;
}

}  // namespace zuk::rnm
