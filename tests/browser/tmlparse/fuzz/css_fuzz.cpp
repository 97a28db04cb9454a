// Fuzz entry point of the style-sheet parser: parses any bytes as a sheet,
// once for a palette screen and once for a true-colour one, styles an
// element for every rule's selector, and checks what the rules hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "browser/tmlparse/css_palette.h"
#include "browser/tmlparse/css_sheet.h"
#include "browser/tmlparse/css_style.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/container_of.h"
#include "platforms/terminal/terminfo/terminal_info.h"

namespace {

// A palette of greys, so that colours take both the exact and the cube path.
int grey_palette(int, HmiPalette* palette) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i * 7);
    palette->colors[i] = {v, v, v};
  }
  return 0;
}

void check_rule(const css_resource& rule) {
  if (strnlen(rule.selector, sizeof rule.selector) >= sizeof rule.selector) std::abort();
  if (strnlen(rule.desc.uris, sizeof rule.desc.uris) >= sizeof rule.desc.uris) std::abort();
  if (rule.desc.mask == 0 || (rule.desc.mask >> CSS_PROPERTY_COUNT) != 0) std::abort();
  if (rule.infocus > 1) std::abort();
}

// Styles the element that the selector names (name, class and id parts).
void style_for(std::string_view selector, const list_head* rules) {
  const std::size_t mark = selector.find_first_of(".#");
  const std::string el(selector.substr(0, mark));
  std::string cls;
  std::string id;
  if (mark != std::string_view::npos) {
    (selector[mark] == '.' ? cls : id) = std::string(selector.substr(mark + 1));
  }
  css_style style;
  css_style_default(&style);
  css_apply(el.c_str(), cls.c_str(), id.c_str(), rules, &style);
  css_style child = style;
  css_apply(el.c_str(), nullptr, nullptr, rules, &child);
  if (strnlen(child.backgrnd.uri, sizeof child.backgrnd.uri) >= sizeof child.backgrnd.uri) std::abort();
}

void run(std::string_view text, bool true_colour) {
  terminal_info.capabilities = true_colour ? HW_TRUE_COLOR_SCR : 0;
  list_head rules;
  if (parse_css(text, &rules, "emb://fuzz.css") != 0) std::abort();
  for (const list_head* n = rules.next; n != &rules; n = n->next) {
    const css_resource* rule = ZUK_CONTAINER_OF(n, css_resource, list);
    check_rule(*rule);
    style_for(rule->selector, &rules);
  }
  css_free_list(&rules);
  if (!list_empty(&rules)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  css_palette_reset(grey_palette);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  run(text, false);
  run(text, true);
  terminal_info_reset();
  return 0;
}
