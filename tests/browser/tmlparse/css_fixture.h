// A fresh run per style-sheet test: the store fixture's temporary root and
// recorded trace lines (the store itself not started), a palette terminal
// with a known palette, and a page cache that serves the sheets in `sheets`.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/http/http_cache.h"
#include "browser/http/http_init.h"
#include "browser/tmlparse/css_palette.h"
#include "browser/tmlparse/css_sheet.h"
#include "browser/tmlparse/css_style.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/container_of.h"
#include "platforms/terminal/terminfo/terminal_info.h"

// The test palette: black, white and the transparent key first, red at
// kRedIndex (unless removed), a duplicate at kTwinIndex, greys elsewhere
// among the first 40; the cube behind them is never looked at.
inline constexpr Color kBlack = 0;
inline constexpr Color kWhite = 1;
inline constexpr Color kTransp = 2;
inline constexpr uint32_t kTranspRgb = 0xFF00FF;
inline constexpr Color kRedIndex = 12;
inline constexpr Color kTwinIndex = 30;  // the same colour as index 20
inline constexpr uint32_t kTwinRgb = 0x102030;

inline HmiPalette test_palette(bool with_red) {
  HmiPalette p{};
  p.type = HMI_PALETTE_8BIT;
  const auto set = [&p](int i, uint32_t rgb) {
    p.colors[i] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
  };
  for (int i = 3; i < 40; ++i) set(i, 0x010101u * static_cast<uint32_t>(i * 6 + 1));  // odd greys
  set(kBlack, 0x000000);
  set(kWhite, 0xFFFFFF);
  set(kTransp, kTranspRgb);
  if (with_red) set(kRedIndex, 0xFF0000);
  set(20, kTwinRgb);
  set(kTwinIndex, kTwinRgb);
  return p;
}

class CssTest : public VarlibTest {
 protected:
  CssTest() { start_store_ = false; }

  static inline int palette_reads = 0;
  static inline int palette_result = 0;
  static inline bool palette_has_red = true;
  // The fake page cache.
  static inline std::map<std::string, std::string> sheets;
  static inline std::set<std::string> unreachable;  // links whose fetch fails
  static inline std::vector<std::string> fetched;

  void SetUp() override {
    VarlibTest::SetUp();
    terminal_info_reset();
    COLOR_BLACK = kBlack;
    COLOR_WHITE = kWhite;
    COLOR_TRANSP = kTransp;
    palette_reads = 0;
    palette_result = 0;
    palette_has_red = true;
    css_palette_reset(read_palette);

    sheets.clear();
    unreachable.clear();
    fetched.clear();
    http_init(0);
    http_set_fetch_hooks({retrieve_link, uri2data});
    list_init(&rules);
  }

  void TearDown() override {
    css_free_list(&rules);
    http_set_fetch_hooks({});
    css_palette_reset();
    terminal_info_reset();
    VarlibTest::TearDown();
  }

  static int read_palette(int type, HmiPalette* palette) {
    ++palette_reads;
    if (palette_result != 0) return palette_result;
    if (type != HMI_PALETTE_8BIT) return -34660;
    *palette = test_palette(palette_has_red);
    return 0;
  }

  static int retrieve_link(tml_resource_struct* link) {
    fetched.emplace_back(link->href);
    return unreachable.count(link->href) != 0 ? -32402 : 0;
  }

  static int uri2data(const char* uri, uint8_t** data) {
    *data = nullptr;
    const auto found = sheets.find(uri);
    if (found == sheets.end()) return -32402;
    if (found->second.empty()) return 0;
    *data = static_cast<uint8_t*>(std::malloc(found->second.size()));
    std::memcpy(*data, found->second.data(), found->second.size());
    return static_cast<int>(found->second.size());
  }

  // Parses `text` as the sheet "/s.css" into `rules`.
  int parse(std::string_view text) { return parse_css(text, &rules, "/s.css"); }

  std::vector<const css_resource*> rule_list() const {
    std::vector<const css_resource*> out;
    for (const list_head* n = rules.next; n != &rules; n = n->next) out.push_back(ZUK_CONTAINER_OF(n, css_resource, list));
    return out;
  }

  // The only rule parsed; fails the test when there is not exactly one.
  const css_resource& only_rule() const {
    const auto list = rule_list();
    EXPECT_EQ(1u, list.size());
    static const css_resource none;
    return list.size() == 1 ? *list.front() : none;
  }

  list_head rules;
};
