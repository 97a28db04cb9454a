// The TML vocabulary: element, attribute and attribute-value codes of pages,
// posts and log records. Each list below is the one source of both the
// enumeration and the name table, so a code and its name cannot drift apart.
#pragma once

#include "browser/tmlparse/bxml_dictionary.h"

// clang-format off
// Element names, codes 5 upward.
#define TML_ELEMENT_LIST(X)                                                                          \
  X(a) X(baddata) X(base) X(br) X(call_func) X(card) X(col) X(colgroup) X(dd) X(defaults) X(display) \
  X(div) X(dl) X(dt) X(econn) X(error) X(form) X(getvar) X(h1) X(h2) X(h3) X(logdcl) X(logrec)       \
  X(log) X(head) X(hr) X(img) X(input) X(li) X(link) X(next) X(ol) X(p) X(pinentry) X(postvar)      \
  X(pre) X(print) X(prompt) X(screen) X(setvar) X(span) X(submit) X(table) X(tbody) X(td)           \
  X(textarea) X(tfoot) X(tform) X(th) X(thead) X(tml) X(tmlpost) X(tr) X(ul) X(vardcl) X(variant)   \
  X(layout)

// Attribute codes 5 upward: X(enumerator suffix, name). Codes 21 and 57 are
// placeholders that print as "unknown".
#define TML_ATTRIBUTE_LIST(X)                                                                      \
  X(align, "align") X(alt, "alt") X(econn, "econn") X(border, "border") X(cache, "cache")          \
  X(cancel, "cancel") X(cellpadding, "cellpadding") X(cellspacing, "cellspacing")                 \
  X(charset, "charset") X(checked, "checked") X(class, "class") X(cols, "cols")                   \
  X(colspan, "colspan") X(date, "date") X(delay, "delay") X(key, "key")                           \
  X(unknown_21, "unknown") X(equal, "equal") X(height, "height") X(href, "href") X(id, "id")      \
  X(itid, "itid") X(length, "length") X(lo, "lo") X(max, "max") X(menu, "menu") X(min, "min")     \
  X(name, "name") X(next, "next") X(not_equal, "not_equal") X(op, "op") X(parser, "parser")       \
  X(parser_params, "parser_params") X(readonly, "readonly") X(rel, "rel") X(rev, "rev")           \
  X(ro, "ro") X(rows, "rows") X(rowspan, "rowspan") X(rules, "rules") X(volatile, "volatile")     \
  X(size, "size") X(span, "span") X(src, "src") X(tgt, "tgt") X(timeout, "timeout")               \
  X(type, "type") X(uri, "uri") X(valign, "valign") X(value, "value") X(width, "width")           \
  X(prompt, "prompt") X(unknown_57, "unknown") X(post_id, "post_id") X(format, "format")          \
  X(perms, "perms") X(css, "css") X(layout, "layout") X(multiple, "multiple")                     \
  X(ansexp, "ansexp") X(status, "status") X(password, "password") X(beep, "beep")

// Attribute-value tokens 0x80 upward: X(enumerator suffix, text).
#define TML_ATTRVALUE_LIST(X)                                                                       \
  X(all, "all") X(allow, "allow") X(bottom, "bottom") X(center, "center") X(checkbox, "checkbox")  \
  X(checked, "checked") X(cols, "cols") X(date, "date") X(deny, "deny") X(no, "no")                \
  X(equal, "equal") X(integer, "integer") X(left, "left") X(yes, "yes") X(middle, "middle")        \
  X(minus, "minus") X(none, "none") X(opaque, "opaque") X(password, "password") X(plus, "plus")    \
  X(radio, "radio") X(readonly, "readonly") X(reset, "reset") X(right, "right") X(rows, "rows")    \
  X(string, "string") X(submit, "submit") X(text, "text") X(top, "top") X(less, "less")            \
  X(less_or_equal, "less_or_equal") X(not_equal, "not_equal") X(stylesheet, "stylesheet")          \
  X(number, "number") X(icc, "icc") X(text_tml, "text/tml") X(signature, "signature")              \
  X(dukpt, "dukpt") X(3des, "3des") X(contains, "contains") X(format, "format")                    \
  X(image_lib, "image/lib") X(list, "list") X(item, "item") X(dukpt3des, "dukpt3des")              \
  X(txnvar, "txnvar") X(dukptlight, "dukptlight") X(dukptl3des, "dukptl3des")

#define TML_ENUM_ELEMENT_(name) element_##name,
#define TML_ENUM_ATTRIBUTE_(id, text) attr_##id,
#define TML_ENUM_ATTRVALUE_(id, text) attrvalue_##id,

// Element codes: page 0 in the low byte alone, page 1 as 0x100 | code. The
// codes past `layout` have no name in the table and print as "unknown".
enum tml_element : uint16_t {
  element_tml_first_ = 4,
  TML_ELEMENT_LIST(TML_ENUM_ELEMENT_)
  element_strtemplate = 62,
  element_submit_log = 63,
  element_trans_new = 0x105,
  element_trans_submit = 0x106,
  element_trans_confirm = 0x107,
  element_trans_rec = 0x108,
  element_call = 0x109,
  element_interface = 0x10A,
  element_retval = 0x10B,
  element_condition = 0x10C,
  element_param = 0x10D,
  element_arg = 0x10E,
  attr_max_elem_page_0 = 63,
  attr_min_elem_page_1 = 256,
  attr_max_elem_page_1 = 319,
};

enum tml_attribute : uint8_t {
  attr_tml_first_ = 4,
  TML_ATTRIBUTE_LIST(TML_ENUM_ATTRIBUTE_)
};

enum tml_attrvalue : uint8_t {
  attrvalue_tml_first_ = 0x7F,
  TML_ATTRVALUE_LIST(TML_ENUM_ATTRVALUE_)
};
// clang-format on

#undef TML_ENUM_ELEMENT_
#undef TML_ENUM_ATTRIBUTE_
#undef TML_ENUM_ATTRVALUE_

static_assert(element_a == 5 && element_screen == 43 && element_layout == 61);
static_assert(attr_align == 5 && attr_unknown_21 == 21 && attr_unknown_57 == 57 && attr_beep == 67);
static_assert(attrvalue_all == 0x80 && attrvalue_integer == 0x8B && attrvalue_dukptl3des == 0xAF);

extern const bxml_dictionary tml_dictionary;
