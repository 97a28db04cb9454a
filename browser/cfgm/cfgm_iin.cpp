#include "browser/cfgm/cfgm_iin.h"

#include <cstring>

#include "browser/cfgm/cfgm_errors.h"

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

// Splits `outer` around `inner`, which lies inside it: the part below, the
// inner row, the part above; a shared bound leaves its part out.
int split_around(std::list<iin_row>& list, std::list<iin_row>::iterator outer, const iin_row& inner) {
  if (outer->rangeMin != inner.rangeMin) {
    iin_row below = *outer;
    below.rangeMax = inner.rangeMin;
    if (!step_bound(below.rangeMax, false)) return CFGM_ERR_IIN_RANGE;
    list.insert(outer, below);
  }
  list.insert(outer, inner);
  if (outer->rangeMax == inner.rangeMax) {
    list.erase(outer);
    return 0;
  }
  outer->rangeMin = inner.rangeMax;
  if (!step_bound(outer->rangeMin, true)) return CFGM_ERR_IIN_RANGE;
  return 0;
}

}  // namespace

int cfgm_iin_insert(std::list<iin_row>& list, iin_row row, bool sort_only) {
  bool cut = false;
  for (auto e = list.begin(); e != list.end(); ++e) {
    if (bound_less(row.rangeMax, e->rangeMin)) {
      list.insert(e, row);
      return 0;
    }
    if (bound_less(e->rangeMax, row.rangeMin)) continue;
    if (row.rangeMin == e->rangeMin && row.rangeMax == e->rangeMax) {
      if (!cut && row.active != 0) *e = row;
      return 0;
    }
    const bool inside = !bound_less(row.rangeMin, e->rangeMin) && !bound_less(e->rangeMax, row.rangeMax);
    const bool contains = !bound_less(e->rangeMin, row.rangeMin) && !bound_less(row.rangeMax, e->rangeMax);
    if (inside) {
      if (sort_only) continue;
      return split_around(list, e, row);
    }
    if (!contains) return CFGM_ERR_IIN_RANGE;
    if (sort_only) {
      list.insert(e, row);
      return 0;
    }
    if (row.rangeMin != e->rangeMin) {
      iin_row below = row;
      below.rangeMax = e->rangeMin;
      if (!step_bound(below.rangeMax, false)) return CFGM_ERR_IIN_RANGE;
      list.insert(e, below);
    }
    if (row.rangeMax == e->rangeMax) return 0;
    row.rangeMin = e->rangeMax;
    if (!step_bound(row.rangeMin, true)) return CFGM_ERR_IIN_RANGE;
    cut = true;
  }
  list.push_back(row);
  return 0;
}

void cfgm_iins_clear() {
  cfgm_iin_lists& l = cfgm_iins();
  l.sorted.clear();
  l.result.clear();
  l.divided = false;
}
