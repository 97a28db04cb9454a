// parse_css: one rule per line, each declaration read on its own so that a
// faulty one costs only itself.
#include <cstring>
#include <new>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/css_sheet.h"
#include "browser/tmlparse/css_style.h"
#include "browser/tmlparse/css_values.h"
#include "utils/common/char_class.h"
#include "utils/common/container_of.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr std::string_view kFocus = ":focus";

using zuk::is_space;

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  return trim_right(trim_left(s));
}

// Offset of `part` (a view into `line`) from the line's start.
int offset_in(std::string_view line, std::string_view part) {
  return static_cast<int>(part.data() - line.data());
}

// A fault of the sheet: its code and, for a declaration, the 1-based
// position in the line.
struct css_fault {
  int code = 0;
  int pos = 0;
};

// Only the first fault of a sheet reaches the trace, so that a sheet in
// some other dialect does not flood it.
class SheetReport {
 public:
  explicit SheetReport(const char* uri) : uri_(uri != nullptr ? uri : "") {}

  void fault(int line, css_fault f) {
    if (written_) return;
    written_ = true;
    // The error texts hold "%s" for the address and "%d" for the line and,
    // where it matters, the position; a surplus argument is not read.
    tracelog_post(0, trace_module_list::TML_PARSER, cvbr_errlow(f.code), uri_, line, f.pos);
  }

 private:
  const char* uri_;
  bool written_ = false;
};

// One declaration ("name: value", without its ";"): its property into `desc`.
css_fault read_declaration(std::string_view line, std::string_view decl, css_style_desc* desc) {
  const std::size_t colon = decl.find(':');
  const std::string_view name = trim_right(decl.substr(0, colon));
  const css_property_entry* prop = colon == std::string_view::npos ? nullptr : css_find_property(name);
  if (prop == nullptr) return {BXML_ERR_CSS_UNRECOGNIZED, offset_in(line, decl) + 1};

  std::string_view value = trim_left(decl.substr(colon + 1));
  if (prop->kind == css_value_kind::frame) {
    // The only values that hold white space: several lengths.
    value = trim_right(value);
  } else {
    std::size_t end = 0;
    while (end < value.size() && !is_space(value[end])) ++end;
    value = value.substr(0, end);
  }
  if (!css_read_value(*prop, value, desc)) return {BXML_ERR_CSS_UNRECOGNIZED, offset_in(line, value) + 1};
  return {};
}

// The declarations between the braces; the first fault among them.
css_fault read_declarations(std::string_view line, std::string_view decls, css_style_desc* desc) {
  css_fault first;
  while (!decls.empty()) {
    const std::size_t semicolon = decls.find(';');
    const std::string_view decl = trim_left(decls.substr(0, semicolon));
    decls = semicolon == std::string_view::npos ? std::string_view{} : decls.substr(semicolon + 1);
    if (decl.empty()) continue;
    const css_fault f = read_declaration(line, decl, desc);
    if (first.code == 0) first = f;
  }
  return first;
}

struct rule_text {
  std::string_view selector;
  std::string_view decls;
  bool infocus = false;
};

// Splits a non-blank line into selector and declarations.
css_fault split_rule(std::string_view line, rule_text* rule) {
  const std::size_t open = line.find('{');
  const std::size_t close = open == std::string_view::npos ? open : line.find('}', open + 1);
  // One rule per line: text after the rule would be a rule lost unseen.
  if (close == std::string_view::npos || !trim(line.substr(close + 1)).empty()) {
    return {BXML_ERR_CSS_DECLARATION, 0};
  }
  std::string_view selector = trim(line.substr(0, open));
  if (const std::size_t focus = selector.find(kFocus); focus != std::string_view::npos) {
    rule->infocus = true;
    selector = trim_right(selector.substr(0, focus));
  }
  rule->selector = selector;
  rule->decls = line.substr(open + 1, close - open - 1);
  if (selector.empty() || trim(rule->decls).empty()) return {BXML_ERR_CSS_EMPTY, 0};
  // No element can match a selector that does not fit a rule.
  if (selector.size() > static_cast<std::size_t>(CSS_SELECTOR_MAX)) return {BXML_ERR_CSS_DECLARATION, 0};
  return {};
}

}  // namespace

int parse_css(std::string_view css, list_head* css_list, const char* uri) {
  SheetReport report(uri);
  int line_no = 0;
  while (!css.empty()) {
    const std::size_t eol = css.find('\n');
    const std::string_view line = css.substr(0, eol);
    css = eol == std::string_view::npos ? std::string_view{} : css.substr(eol + 1);
    ++line_no;
    if (trim(line).empty()) continue;

    rule_text text;
    if (const css_fault f = split_rule(line, &text); f.code != 0) {
      report.fault(line_no, f);
      continue;
    }
    auto* rule = new (std::nothrow) css_resource;
    if (rule == nullptr) return BXML_ERR_CSS_RUNTIME;
    std::memcpy(rule->selector, text.selector.data(), text.selector.size());
    rule->selector[text.selector.size()] = '\0';
    rule->infocus = text.infocus ? 1 : 0;
    if (const css_fault f = read_declarations(line, text.decls, &rule->desc); f.code != 0) {
      report.fault(line_no, f);
    }
    if (rule->desc.mask == 0) {
      delete rule;
      continue;
    }
    list_add_tail(&rule->list, css_list);
  }
  return 0;
}

void css_free_list(list_head* css_head) {
  while (!list_empty(css_head)) {
    list_head* node = css_head->next;
    list_del(node);
    delete ZUK_CONTAINER_OF(node, css_resource, list);
  }
}
