// The IIN ranges of a magnetic-card document, kept apart while it is read:
// first sorted as given (nested ranges side by side), then divided so that
// every card number falls in exactly one row, inner ranges cutting the
// outer ones they lie in.
#pragma once

#include <list>

#include "browser/cfgm/cfgm_mag_layout.h"

// Puts `row` into the list ordered by range: 0, or -32123 when it overlaps
// a range without nesting (or a bound cannot move by one). `sort_only`
// keeps nested ranges side by side; otherwise they cut each other.
int cfgm_iin_insert(std::list<iin_row>& list, iin_row row, bool sort_only);

// The ranges of the document in progress: the sorted list, its division,
// and whether it was divided (module state, cfgm_state.cpp).
struct cfgm_iin_lists {
  std::list<iin_row> sorted;
  std::list<iin_row> result;
  bool divided = false;
};
cfgm_iin_lists& cfgm_iins();
void cfgm_iins_clear();
