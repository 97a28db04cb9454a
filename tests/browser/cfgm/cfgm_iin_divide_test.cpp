// The division of IIN ranges against a model: the list insertion it
// replaced (walk the list from its head for each range, sorting first, then
// dividing), over shuffled sets of nested, touching, equal and overlapping
// ranges. Where every two ranges nest or are apart, the rows must be the
// same byte for byte; any overlap without nesting is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_iin.h"

namespace {

using bound = std::array<char, CFGM_IIN_DIGITS>;

// Adds or subtracts one on the decimal text, from the last digit with a carry: 0199 goes up to
// 0200, as both nines turn to zeros and the 1 to 2. False means that there is no next number, and
// the digits have then wrapped to the other end.
bool model_step(bound& b, bool up) {
  for (std::size_t i = b.size(); i-- > 0;) {
    if (up ? b[i] != '9' : b[i] != '0') {
      b[i] = static_cast<char>(b[i] + (up ? 1 : -1));
      return true;
    }
    b[i] = up ? '0' : '9';
  }
  return false;
}

// Bounds have a fixed width with leading zeros, so comparing bytes compares the numbers.
bool model_less(const bound& a, const bound& b) { return std::memcmp(a.data(), b.data(), a.size()) < 0; }

// Puts `inner` into the range that holds it, keeping the list in order: 40-60 in 0-100 gives 0-39,
// 40-60 and 61-100. The caller has made sure that `inner` lies within `outer`.
int model_split(std::list<iin_row>& list, std::list<iin_row>::iterator outer, const iin_row& inner) {
  if (outer->rangeMin != inner.rangeMin) {
    iin_row below = *outer;
    below.rangeMax = inner.rangeMin;
    if (!model_step(below.rangeMax, false)) return CFGM_ERR_IIN_RANGE;
    list.insert(outer, below);
  }
  list.insert(outer, inner);
  // Both end together, so nothing is left above and the outer entry goes; otherwise that entry is
  // reused for the upper rest.
  if (outer->rangeMax == inner.rangeMax) {
    list.erase(outer);
    return 0;
  }
  outer->rangeMin = inner.rangeMax;
  if (!model_step(outer->rangeMin, true)) return CFGM_ERR_IIN_RANGE;
  return 0;
}

// Serves both passes. With `sort_only` ranges stay whole, each outer one ahead of those inside it;
// without it the list holds ranges that are apart, and overlaps are divided.
int model_insert(std::list<iin_row>& list, iin_row row, bool sort_only) {
  bool cut = false;
  for (auto e = list.begin(); e != list.end(); ++e) {
    // Entirely below this entry and above those before it: this is the row's place.
    if (model_less(row.rangeMax, e->rangeMin)) {
      list.insert(e, row);
      return 0;
    }
    if (model_less(e->rangeMax, row.rangeMin)) continue;
    // Of equal ranges a later active one replaces the stored row and an inactive one is dropped. A
    // rest left over from dividing never replaces.
    if (row.rangeMin == e->rangeMin && row.rangeMax == e->rangeMax) {
      if (!cut && row.active != 0) *e = row;
      return 0;
    }
    const bool inside = !model_less(row.rangeMin, e->rangeMin) && !model_less(e->rangeMax, row.rangeMax);
    const bool contains = !model_less(e->rangeMin, row.rangeMin) && !model_less(row.rangeMax, e->rangeMax);
    // While sorting, the row moves on past the range around it, so the outer one stays first.
    if (inside) {
      if (sort_only) continue;
      return model_split(list, e, row);
    }
    // Neither holds the other, so they overlap in part.
    if (!contains) return CFGM_ERR_IIN_RANGE;
    if (sort_only) {
      list.insert(e, row);
      return 0;
    }
    // The row surrounds this entry, which keeps its part. For 0-100 around 40-60 the piece 0-39
    // goes in here, and the walk continues with 61-100.
    if (row.rangeMin != e->rangeMin) {
      iin_row below = row;
      below.rangeMax = e->rangeMin;
      if (!model_step(below.rangeMax, false)) return CFGM_ERR_IIN_RANGE;
      list.insert(e, below);
    }
    // The row ends with the entry, so no rest remains.
    if (row.rangeMax == e->rangeMax) return 0;
    row.rangeMin = e->rangeMax;
    if (!model_step(row.rangeMin, true)) return CFGM_ERR_IIN_RANGE;
    // From now on the row is only a rest and must not replace an equal entry.
    cut = true;
  }
  // Above every entry, or what is left of a row above the last one.
  list.push_back(row);
  return 0;
}

// The model's records, or its code.
int model_divide(const std::vector<iin_row>& given, std::vector<uint8_t>& records) {
  // `sorted` has outer ranges first, so in the second pass each inner range cuts into one that is
  // already in `result`.
  std::list<iin_row> sorted, result;
  for (const iin_row& r : given)
    if (const int rc = model_insert(sorted, r, true); rc != 0) return rc;
  for (const iin_row& r : sorted)
    if (const int rc = model_insert(result, r, false); rc != 0) return rc;
  for (const iin_row& r : result) {
    // Compared as serialized records, so that keys and expiry count as well as the bounds.
    uint8_t rec[CFGM_IIN_RECORD];
    cfgm_iin_serialize(r, rec);
    records.insert(records.end(), std::begin(rec), std::end(rec));
  }
  return 0;
}

// The division under test, its rows serialized in the order they come back, in the same form as
// the model's.
int divide(const std::vector<iin_row>& given, std::vector<uint8_t>& records) {
  std::vector<iin_row> rows;
  if (const int rc = cfgm_iin_divide(given, rows); rc != 0) return rc;
  for (const iin_row& r : rows) {
    uint8_t rec[CFGM_IIN_RECORD];
    cfgm_iin_serialize(r, rec);
    records.insert(records.end(), std::begin(rec), std::end(rec));
  }
  return 0;
}

// Aligns the number to the right over zeros. It may have at most CFGM_IIN_DIGITS digits, or the
// copy would start ahead of the array.
bound make_bound(uint64_t n) {
  bound b;
  const std::string text = std::to_string(n);
  std::fill(b.begin(), b.end(), '0');
  std::copy(text.begin(), text.end(), b.end() - static_cast<long>(text.size()));
  return b;
}

// The other fields follow from the key, so a row that mixes two sources shows: key 2 has 6, 9 and
// 2000.
iin_row make_row(uint64_t lo, uint64_t hi, int key, bool active) {
  iin_row r;
  r.key = static_cast<int16_t>(key);
  r.ttlKey = static_cast<int16_t>(key * 3);
  r.cardSchemeKey = static_cast<int16_t>(key + 7);
  r.rangeExpiry = static_cast<uint32_t>(key) * 1000u;
  r.rangeMin = make_bound(lo);
  r.rangeMax = make_bound(hi);
  r.active = active ? 1 : 0;
  return r;
}

// Checks each pair on the given ranges, before any division; equal ranges count as nested.
bool nest_or_apart(const std::vector<iin_row>& rows) {
  for (const iin_row& a : rows)
    for (const iin_row& b : rows) {
      const bool apart = model_less(a.rangeMax, b.rangeMin) || model_less(b.rangeMax, a.rangeMin);
      const bool a_in_b = !model_less(a.rangeMin, b.rangeMin) && !model_less(b.rangeMax, a.rangeMax);
      const bool b_in_a = !model_less(b.rangeMin, a.rangeMin) && !model_less(a.rangeMax, b.rangeMax);
      if (!apart && !a_in_b && !b_in_a) return false;
    }
  return true;
}

// A laminar family: ranges cut from [lo, hi] recursively, with equal and
// touching bounds and copies of some ranges, active or not.
void nested_set(std::mt19937& rng, uint64_t lo, uint64_t hi, int depth, std::vector<iin_row>& out) {
  // A number from 0 to 99, used as a percentage: about 70 in 100 pieces become ranges, and 80 in
  // 100 of those are active.
  std::uniform_int_distribution<int> pick(0, 99);
  uint64_t at = lo;
  // The size is checked before a range and its possible copy are added, so a set can reach 61.
  while (at <= hi && out.size() < 60) {
    const uint64_t span = hi - at + 1;
    // Between 1 and about half of what is left, plus a little: with 61 numbers left the length is
    // 1 to 34, which leaves room for neighbours.
    const uint64_t len = 1 + std::uniform_int_distribution<uint64_t>(0, std::min<uint64_t>(span - 1, span / 2 + 3))(rng);
    const uint64_t end = std::min(hi, at + len - 1);
    if (pick(rng) < 70) {
      const int key = static_cast<int>(out.size()) + 1;
      out.push_back(make_row(at, end, key, pick(rng) < 80));
      // A second range with the same bounds and a key of its own, to show which of two equals is
      // kept.
      if (pick(rng) < 15) out.push_back(make_row(at, end, key + 100, pick(rng) < 50));
      // Drawn within this range's bounds, so whatever it adds nests.
      if (depth > 0 && end > at) nested_set(rng, at, end, depth - 1, out);
    }
    // Touching or with a gap.
    at = end + 1 + static_cast<uint64_t>(pick(rng) < 50 ? 0 : pick(rng) % 3);
  }
}

TEST(IinDivide, TheSameRowsAsTheListInsertionOverShuffledNestedSets) {
  // A fixed seed, so a round named in a failure can be run again.
  std::mt19937 rng(20261213);
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<iin_row> rows;
    // The upper end goes through 60, 100, 140, 180 and 220.
    nested_set(rng, 0, 60 + static_cast<uint64_t>(round % 5) * 40, 3, rows);
    ASSERT_TRUE(nest_or_apart(rows));
    for (int shuffle = 0; shuffle < 4; ++shuffle) {
      // Both sides get the same order, which matters because the last active one of equal ranges
      // is kept.
      std::shuffle(rows.begin(), rows.end(), rng);
      std::vector<uint8_t> want, got;
      ASSERT_EQ(0, model_divide(rows, want)) << "round " << round;
      ASSERT_EQ(0, divide(rows, got)) << "round " << round;
      ASSERT_EQ(want, got) << "round " << round << " shuffle " << shuffle;
      ++compared;
    }
  }
  // 400 rounds of 4 orders.
  EXPECT_EQ(1600, compared);
}

// At 0 and at the highest number there is nothing below or above to step to, so a range touching
// an end must not leave a rest there.
TEST(IinDivide, RangesAtTheEndsOfTheNumbersAndEqualRanges) {
  const uint64_t top = 9999999999999999999ull;
  // In the second case key 3, the last active one, is kept, and in the third key 1, as a later
  // inactive one replaces nothing. In the fourth, 0-50 leaves 51-100 of the outer range, which
  // keeps key 1 against the inactive equal; the active one in the fifth takes it over as key 3.
  const std::vector<std::vector<iin_row>> cases{
      {make_row(0, top, 1, true), make_row(0, 5, 2, true), make_row(top - 5, top, 3, true)},
      {make_row(0, top, 1, true), make_row(0, top, 2, false), make_row(0, top, 3, true), make_row(0, top, 4, false)},
      {make_row(10, 20, 1, false), make_row(10, 20, 2, false)},
      // An inactive range that is the whole rest of its outer one.
      {make_row(0, 100, 1, true), make_row(0, 50, 2, true), make_row(51, 100, 3, false)},
      {make_row(0, 100, 1, true), make_row(0, 50, 2, true), make_row(51, 100, 3, true)},
      {make_row(0, 100, 1, true), make_row(51, 100, 3, false), make_row(0, 50, 2, true), make_row(60, 70, 4, true)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<uint8_t> want, got;
    ASSERT_EQ(0, model_divide(cases[i], want)) << i;
    ASSERT_EQ(0, divide(cases[i], got)) << i;
    EXPECT_EQ(want, got) << i;
  }
}

// Two ranges that overlap without nesting are refused whatever the order
// (the insertion let some through when the inner range came first).
TEST(IinDivide, AnOverlapWithoutNestingIsRefusedInAnyOrder) {
  std::mt19937 rng(76);
  // 0-10 and 6-20 overlap in part. Once 0-5 has cut 0-10 down to 6-10, that rest lies inside 6-20
  // and the overlap can no longer be seen, so it has to be found on the ranges as given.
  std::vector<iin_row> rows{make_row(0, 10, 1, true), make_row(0, 5, 2, true), make_row(6, 20, 3, true)};
  // next_permutation goes through all six orders only when it starts from the lowest.
  std::sort(rows.begin(), rows.end(), [](const iin_row& a, const iin_row& b) { return a.key < b.key; });
  do {
    std::vector<uint8_t> got;
    EXPECT_EQ(CFGM_ERR_IIN_RANGE, divide(rows, got));
  } while (std::next_permutation(rows.begin(), rows.end(),
                                 [](const iin_row& a, const iin_row& b) { return a.key < b.key; }));
  for (int round = 0; round < 300; ++round) {
    std::vector<iin_row> set;
    nested_set(rng, 0, 200, 2, set);
    // One range across a boundary of the family.
    const uint64_t lo = std::uniform_int_distribution<uint64_t>(0, 200)(rng);
    // The range may reach past the family's 200 and may also happen to nest or stay apart, so each
    // round checks which answer is due.
    const uint64_t hi = lo + std::uniform_int_distribution<uint64_t>(0, 80)(rng);
    // 999 is above every key that nested_set can give, copies included.
    set.push_back(make_row(lo, hi, 999, true));
    std::shuffle(set.begin(), set.end(), rng);
    std::vector<uint8_t> got, want;
    const int rc = divide(set, got);
    // The model is asked only about sets without a partial overlap, since it may accept one
    // depending on the order.
    if (nest_or_apart(set)) {
      ASSERT_EQ(0, model_divide(set, want));
      EXPECT_EQ(0, rc);
      EXPECT_EQ(want, got);
    } else {
      EXPECT_EQ(CFGM_ERR_IIN_RANGE, rc) << "round " << round;
    }
  }
}

}  // namespace
