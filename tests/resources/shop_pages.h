// The shop example's pages: cases of the test pages (tml/shop_*.tml) that the
// test gateway serves under "/vas/shop/" as "<case>.tml" (the tests' own
// among them), and the gateway's
// own start page "/vas/services/idle.tml" that opens them; never installed
// as the terminal's own embedded pages.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace shop {

inline constexpr std::string_view kPages[] = {"start", "sale", "chip", "eod", "scan", "call"};

// Pages of the shop's service that only the tests serve beside them (a
// sale left open).
inline constexpr std::string_view kTestPages[] = {"left_open"};

inline constexpr std::string_view kGatewayStartPage = "idle";

inline bool is_shop_page(std::string_view name) {
  return std::find(std::begin(kPages), std::end(kPages), name) != std::end(kPages) ||
         std::find(std::begin(kTestPages), std::end(kTestPages), name) != std::end(kTestPages);
}
// Served by the gateway: a shop page or its start page.
inline bool is_gateway_page(std::string_view name) {
  return is_shop_page(name) || name == kGatewayStartPage;
}

}  // namespace shop
