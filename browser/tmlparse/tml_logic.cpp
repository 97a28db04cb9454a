// A screen's logic sections: variable settings and conditions, string
// templates with their getvars, and log-record references.

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_screen.h"
#include "varlib/formatter.h"
#include "varlib/varlib.h"

namespace {

// The limit for one strtemplate: the tenth getvar is accepted and the eleventh fails with
// BXML_ERR_SCHEME.
constexpr int kMaxGetvars = 10;

// A plain assignment has no word here; it is what parse_setvar starts from when the op attribute
// is absent.
constexpr bxml_word_choice kSetvarOps[] = {{"plus", SCR_OP_PLUS},
                                           {"minus", SCR_OP_MINUS},
                                           {"format", SCR_OP_FORMAT},
                                           {"item", SCR_OP_ITEM},
                                           {"number", SCR_OP_NUMBER}};

// A template's variable must hold a string (-32309 else).
int string_variable(tml_parser_state* ps, const char* name) {
  int type = 0;
  if (const int rc = tml_var_type(ps, name, &type); rc != 0) return rc;
  return type != TML_VAR_STRING ? BXML_ERR_ATTR : 0;
}

// A `setvar` (tag under `p`), written as an item or a nested setting.
int parse_setvar(tml_parser_state* ps, bool nested, std::size_t* next_at) {
  // The attributes are read first and judged together afterwards, because which operands and types
  // are allowed depends on the operation and on the target variable.
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_valref lo, ro;
  bool has_lo = false, has_ro = false;
  const char* name = nullptr;
  const char* format = nullptr;
  uint8_t op = SCR_OP_SET;
  // Stays at string when lo is a literal, so a literal passes the string check that item and
  // number make below; only a lo naming a variable changes it.
  int lo_type = TML_VAR_STRING;
  // The type of a variable `lo` is that of the last one named.
  auto lo_variable = [&lo_type](tml_parser_state* s, const tml_valref& ref) {
    return ref.type == tml_valref_var ? tml_var_type(s, ref.text(), &lo_type) : 0;
  };
  bxml_attr rows[] = {
      bxml_attr::text(attr_name, &name).required(),
      bxml_attr::valref(attr_lo, &lo).given(&has_lo).check(lo_variable),
      bxml_attr::word(attr_op, &op, kSetvarOps),
      bxml_attr::valref(attr_ro, &ro).given(&has_ro),
      bxml_attr::text(attr_format, &format),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  int target = 0;
  if (const int rc = tml_var_type(ps, name, &target); rc != 0) return BXML_FAIL(rc);
  // The result has to suit the target: format and item produce a string, number produces an
  // integer.
  if (((op == SCR_OP_FORMAT || op == SCR_OP_ITEM) && target != TML_VAR_STRING) ||
      (op == SCR_OP_NUMBER && target != TML_VAR_INT)) {
    return BXML_FAIL(BXML_ERR_VAR_TYPE);
  }
  if (!has_lo) return tml_missing(ps, attr_lo);
  // Plus, minus and item take two operands, the others one. A plus without ro is reported as a
  // missing attribute, and a number with ro fails with BXML_ERR_ATTR_VALUE.
  const bool needs_ro = op == SCR_OP_PLUS || op == SCR_OP_MINUS || op == SCR_OP_ITEM;
  if (needs_ro && !has_ro) return tml_missing(ps, attr_ro);
  if (!needs_ro && has_ro) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  // Format, item and number were already refused for an opaque target by the type check above, so
  // in effect this stops plus and minus.
  if (target == TML_VAR_OPAQUE && op != SCR_OP_SET) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  if ((op == SCR_OP_ITEM || op == SCR_OP_NUMBER) && lo_type != TML_VAR_STRING) {
    return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  }
  // src only points at the locals of this call, so it must be used before they go out of scope; a
  // null ro tells the writer that no second operand was given.
  scr_setvar_src src{op, &lo, has_ro ? &ro : nullptr, format, name};
  if (const int rc = scr_write_setvar(ps, src, nested, next_at); rc != 0) return BXML_FAIL(rc);
  return 0;
}

bool is_setting(int code) { return code == element_setvar || code == element_condition; }

// The condition's own record is written before its settings, so the nested setvars follow it in
// the output. next_at is passed back unpatched, since only the caller sees what comes after the
// condition.
int parse_condition(tml_parser_state* ps, std::size_t* next_at) {
  tml_variant_data v;
  scr_compare_src cmp;
  uint8_t tag = 0;
  if (const int rc = parse_variant(ps, false, &v, &cmp, &tag); rc != 0) return BXML_FAIL(rc);
  if (!tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  if (const int rc = scr_write_condition(ps, cmp, next_at); rc != 0) return BXML_FAIL(rc);
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_setvar) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    std::size_t nested_next = 0;
    if (const int rc = parse_setvar(ps, true, &nested_next); rc != 0) return BXML_FAIL(rc);
    // A nested setting is linked to the next one only when another setvar follows directly. Of
    // three setvars the first two are patched, and the last keeps what scr_write_setvar put there.
    if (tml_peek_elem(ps) == element_setvar) scr_patch_here(ps, nested_next);
  }
  // get_elem reports the END without moving past it, so it is stepped over here.
  ++ps->p;
  return 0;
}

int parse_getvar(tml_parser_state* ps, const char** name, tml_valref* format, bool* has_format) {
  if (const int rc = tml_read_getvar(ps, name, format, has_format); rc != 0) return BXML_FAIL(rc);
  int type = 0;
  if (const int rc = tml_var_type(ps, *name, &type); rc != 0) return BXML_FAIL(rc);
  if (*has_format) {
    // An opaque format is refused outright. A literal one is validated against the variable's type
    // now; a format held in a variable is not validated here, because its text is not in the
    // document.
    if (format->type == tml_valref_opaque) return BXML_FAIL(BXML_ERR_FORMAT);
    if (format->type == tml_valref_string &&
        VarlibFormatterValidate(format->text(), static_cast<tml_variable_type>(type)) != 0) {
      return BXML_FAIL(BXML_ERR_FORMAT);
    }
  }
  return 0;
}

}  // namespace

// Reads the attributes without looking the variable up. parse_getvar adds the lookup and the
// format check on top, so a caller of this function alone gets a name that may not exist in the
// scope.
int tml_read_getvar(tml_parser_state* ps, const char** name, tml_valref* format, bool* has_format) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  bxml_attr rows[] = {bxml_attr::text(attr_name, name).required(),
                      bxml_attr::valref(attr_format, format).given(has_format)};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Gives other sources access to the checked form, which is local to this one.
int tml_parse_getvar(tml_parser_state* ps, const char** name, tml_valref* format, bool* has_format) {
  return parse_getvar(ps, name, format, has_format);
}

int parse_write_getvar(tml_parser_state* ps) {
  const char* name = nullptr;
  tml_valref format;
  bool has_format = false;
  if (const int rc = parse_getvar(ps, &name, &format, &has_format); rc != 0) return BXML_FAIL(rc);
  if (const int rc = scr_write_getvar(ps, name, has_format ? &format : nullptr); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Settings and conditions form one chain: either kind may follow the other. The link to the next
// record is filled in only after this element is fully written, when the output position is where
// that next record will start.
int parse_setvar_conditions(tml_parser_state* ps, int el) {
  std::size_t next_at = 0;
  int rc = 0;
  if (el == element_condition) {
    rc = parse_condition(ps, &next_at);
  } else {
    rc = parse_setvar(ps, false, &next_at);
  }
  if (rc != 0) return BXML_FAIL(rc);
  // With nothing further to link to, the field stays as the writer left it.
  if (is_setting(tml_peek_elem(ps))) scr_patch_here(ps, next_at);
  return 0;
}

int parse_strtemplate(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  const char* format = nullptr;
  bxml_attr rows[] = {bxml_attr::text(attr_name, &name).required().check(string_variable),
                      bxml_attr::text(attr_format, &format).required()};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Two places are filled in later: end_at once the getvars are written, next_at only if another
  // strtemplate follows.
  std::size_t next_at = 0, end_at = 0;
  if (const int rc = scr_write_strtemplate(ps, name, format, &next_at, &end_at); rc != 0) return BXML_FAIL(rc);
  if (tml_has_content(tag)) {
    int count = 0;
    for (;;) {
      const int code = get_elem(ps);
      if (code < 0) return BXML_FAIL(code);
      if (code == BXML_ELEM_END) break;
      // The count is raised only for a getvar, as the first test already rejects other elements.
      if (code != element_getvar || ++count > kMaxGetvars) return BXML_FAIL(BXML_ERR_SCHEME);
      if (const int rc = parse_write_getvar(ps); rc != 0) return BXML_FAIL(rc);
    }
    ++ps->p;
  }
  // Patched even when the template has no getvars, in which case the end lies directly after the
  // template's header.
  scr_patch_here(ps, end_at);
  if (tml_peek_elem(ps) == element_strtemplate) scr_patch_here(ps, next_at);
  return 0;
}

int parse_logrec(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  bxml_attr rows[] = {bxml_attr::text(attr_name, &name).required()};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Content is tolerated only when it is empty, that is, when an END comes straight after the
  // attributes.
  if (tml_has_content(tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  std::size_t next_at = 0;
  if (const int rc = scr_write_logrec(ps, name, &next_at); rc != 0) return BXML_FAIL(rc);
  // Consecutive logrecs are chained in the same way as settings, so the last one is left
  // unpatched.
  if (tml_peek_elem(ps) == element_logrec) scr_patch_here(ps, next_at);
  return 0;
}
