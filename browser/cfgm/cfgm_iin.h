// The IIN ranges of a magnetic-card document, kept apart while it is read:
// first sorted as given (nested ranges side by side), then divided so that
// every card number falls in exactly one row, inner ranges cutting the
// outer ones they lie in.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <span>

inline constexpr std::size_t CFGM_IIN_DIGITS = 19;
inline constexpr uint32_t CFGM_IIN_RECORD = 52;

struct iin_row {
  int16_t key = 0;
  int16_t ttlKey = 0;
  uint32_t rangeExpiry = 0;  // seconds since 1970, 0: none
  int16_t cardSchemeKey = 0;
  std::array<char, CFGM_IIN_DIGITS> rangeMin{};
  std::array<char, CFGM_IIN_DIGITS> rangeMax{};
  uint8_t active = 0;
};

// The row's record of "mib" (52 bytes, little-endian; the rest 0).
void cfgm_iin_serialize(const iin_row& row, std::span<uint8_t, CFGM_IIN_RECORD> out);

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
