#include "browser/cfgm/cfgm_iin.h"

#include <algorithm>
#include <cstring>

#include "browser/cfgm/cfgm_errors.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

namespace {

using iin_bound = std::array<char, CFGM_IIN_DIGITS>;

// The next or the previous 19-digit number; false past either end.
bool step_bound(iin_bound& b, bool up) {
  for (std::size_t i = b.size(); i-- > 0;) {
    if (up ? b[i] != '9' : b[i] != '0') {
      b[i] = static_cast<char>(b[i] + (up ? 1 : -1));
      return true;
    }
    b[i] = up ? '0' : '9';
  }
  return false;
}

bool bound_less(const iin_bound& a, const iin_bound& b) { return std::memcmp(a.data(), b.data(), a.size()) < 0; }

// A bound as a number: nineteen digits fit 64 bits, and numbers order as
// the digits do.
uint64_t iin_bound_value(const iin_bound& b) {
  uint64_t v = 0;
  for (const char c : b) v = v * 10 + static_cast<uint64_t>(c - '0');
  return v;
}

// What the sort orders a range by: outer before inner (by lower bound, then
// upper bound downwards), then as given.
struct iin_sort_key {
  uint64_t min;
  uint64_t max_down;
  uint32_t given;
  bool operator<(const iin_sort_key& o) const {
    if (min != o.min) return min < o.min;
    if (max_down != o.max_down) return max_down < o.max_down;
    return given < o.given;
  }
};

bool same_bounds(const iin_row& a, const iin_row& b) { return a.rangeMin == b.rangeMin && a.rangeMax == b.rangeMax; }

// A range being divided: the part from `rest` to its upper bound is not
// written yet (none once `spent`).
struct iin_open_range {
  iin_row row;
  iin_bound rest;
  bool spent = false;
};

void put_iin_piece(std::vector<iin_row>& out, const iin_row& row, const iin_bound& from, const iin_bound& to) {
  iin_row& piece = out.emplace_back(row);
  piece.rangeMin = from;
  piece.rangeMax = to;
}

void close_iin_range(std::vector<iin_row>& out, const iin_open_range& r) {
  if (!r.spent) put_iin_piece(out, r.row, r.rest, r.row.rangeMax);
}

// Refuses the document for two of its rows, which the trace names: among
// thousands of ranges the operator has to find them.
int refuse_iin_pair(const iin_row& outer, const iin_row& inner) {
  constexpr int n = static_cast<int>(CFGM_IIN_DIGITS);
  TRACE(CFGM, "%s: key = %d (%.*s..%.*s) overlaps key = %d (%.*s..%.*s)", cvbr_strerror(CFGM_ERR_IIN_RANGE),
        outer.key, n, outer.rangeMin.data(), n, outer.rangeMax.data(), inner.key, n, inner.rangeMin.data(), n,
        inner.rangeMax.data());
  return CFGM_ERR_IIN_RANGE;
}

}  // namespace

int cfgm_iin_divide(std::span<const iin_row> given, std::vector<iin_row>& out) {
  out.clear();
  // Sorted by small numeric keys: the rows themselves stay where they are.
  std::vector<iin_sort_key> keys(given.size());
  for (std::size_t i = 0; i < given.size(); ++i)
    keys[i] = {iin_bound_value(given[i].rangeMin), ~iin_bound_value(given[i].rangeMax), static_cast<uint32_t>(i)};
  std::sort(keys.begin(), keys.end());
  auto row_at = [&](std::size_t i) { return &given[keys[i].given]; };
  out.reserve(given.size() * 2 + 1);
  // The ranges that hold the current one, innermost last.
  std::vector<iin_open_range> open;
  for (std::size_t i = 0; i < keys.size();) {
    // Equal ranges are one: the first, replaced by each later active one.
    const iin_row* row = row_at(i);
    for (++i; i < keys.size() && same_bounds(*row_at(i), *row); ++i)
      if (row_at(i)->active != 0) row = row_at(i);
    while (!open.empty() && bound_less(open.back().row.rangeMax, row->rangeMin)) {
      close_iin_range(out, open.back());
      open.pop_back();
    }
    if (open.empty()) {
      open.push_back({*row, row->rangeMin});
      continue;
    }
    iin_open_range& outer = open.back();
    if (outer.spent || bound_less(outer.row.rangeMax, row->rangeMax)) return refuse_iin_pair(outer.row, *row);
    if (outer.rest == row->rangeMin && outer.row.rangeMax == row->rangeMax) {
      // The range is the whole rest of its outer one: an inactive one leaves
      // the rest to it.
      if (row->active == 0) continue;
      outer.spent = true;
    } else {
      if (outer.rest != row->rangeMin) {
        iin_bound below = row->rangeMin;
        if (!step_bound(below, false)) return refuse_iin_pair(outer.row, *row);
        put_iin_piece(out, outer.row, outer.rest, below);
      }
      if (outer.row.rangeMax == row->rangeMax) {
        outer.spent = true;
      } else {
        outer.rest = row->rangeMax;
        if (!step_bound(outer.rest, true)) return refuse_iin_pair(outer.row, *row);
      }
    }
    open.push_back({*row, row->rangeMin});
  }
  for (auto r = open.rbegin(); r != open.rend(); ++r) close_iin_range(out, *r);
  return 0;
}

void cfgm_iins_clear() {
  cfgm_iin_lists& l = cfgm_iins();
  l.given.clear();
  l.result.clear();
  l.taken = 0;
  l.divided = false;
}
