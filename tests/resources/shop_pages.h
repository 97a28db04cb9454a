// The shop example's pages: cases of the test pages (tml/shop_*.tml) that the
// test gateway serves under "/vas/shop/" as "<case>.tml", never installed as
// the terminal's own embedded pages.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace shop {

inline constexpr std::string_view kPages[] = {"start", "sale", "chip", "eod", "scan", "call"};

inline bool is_shop_page(std::string_view name) {
  return std::find(std::begin(kPages), std::end(kPages), name) != std::end(kPages);
}

}  // namespace shop
