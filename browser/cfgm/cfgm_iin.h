// The IIN ranges of a magnetic-card document, kept apart while it is read,
// then divided so that every card number falls in exactly one row, inner
// ranges cutting the outer ones they lie in.
#pragma once

#include <span>
#include <vector>

#include "browser/cfgm/cfgm_mag_layout.h"

// Divides the ranges as given into disjoint rows in ascending order: a sort
// by range (outer before inner) and one pass. Of ranges with the same bounds
// the first stays, replaced by each later one that is active; a range inside
// another cuts it, and a range that fills the rest of its outer one takes
// that rest only when active. -32123 when two ranges overlap without
// nesting.
int cfgm_iin_divide(std::span<const iin_row> given, std::vector<iin_row>& out);

// The ranges of the document in progress: as given, then divided (and how
// many of the divided rows were written out).
struct cfgm_iin_lists {
  std::vector<iin_row> given;
  std::vector<iin_row> result;
  std::size_t taken = 0;
  bool divided = false;
};
cfgm_iin_lists& cfgm_iins();
void cfgm_iins_clear();
