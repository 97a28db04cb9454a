/*
 * Masks a card number by starting from an all-star string of the same length and copying the two
 * shown ends back only when the text passes both tests.
 */
#include "utils/common/pan_mask.h"

#include <algorithm>

namespace {

constexpr std::size_t kShownFirst = 6;
constexpr std::size_t kShownLast = 4;
// At least three digits stay hidden between the shown ones.
constexpr std::size_t kShortestShown = kShownFirst + kShownLast + 3;

}  // namespace

std::string pan_masked(std::string_view digits) {
  std::string out(digits.size(), '*');
  const bool all_digits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Thirteen digits keep three stars; twelve come back all stars.
  if (!all_digits || digits.size() < kShortestShown) return out;
  out.replace(0, kShownFirst, digits.substr(0, kShownFirst));
  out.replace(out.size() - kShownLast, kShownLast, digits.substr(digits.size() - kShownLast));
  return out;
}
