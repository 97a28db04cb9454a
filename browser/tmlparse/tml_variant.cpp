// Next-screen records and their variants, and the comparisons of conditions.
#include <cctype>
#include <string>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_decl.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_screen.h"
#include "peripherals/keypad/keypad.h"
#include "varlib/formatter_defaults.h"
#include "varlib/varlib.h"

namespace {

constexpr bxml_word_choice kCompareOps[] = {{"equal", SCR_OP_EQUAL},
                                            {"not_equal", SCR_OP_NOT_EQUAL},
                                            {"less", SCR_OP_LESS},
                                            {"less_or_equal", SCR_OP_LESS_OR_EQUAL},
                                            {"contains", SCR_OP_CONTAINS}};

// A key's name, in any case, to its scan code (-32308 for no key).
int key_code(const char* text, uint32_t* key) {
  // The lookup gets the name in upper case, so "enter" and "Enter" give the same scan code. The
  // cast to unsigned char is needed because toupper is undefined for a negative char.
  std::string upper{text};
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int code = key_desc2scancode(upper.c_str());
  // Negative codes stop here, so the conversion to uint32_t below cannot wrap one into a large key
  // number.
  if (code < 0) return BXML_ERR_ATTR_VALUE;
  *key = static_cast<uint32_t>(code);
  return 0;
}

// A screen's address: neither empty nor opaque (-32308).
int screen_uri(tml_parser_state*, const tml_valref& ref) {
  // Only a literal string can be tested for emptiness while parsing, and text() is read only for
  // that type. A variable or script passes here whatever address it yields later.
  const bool empty = ref.type == tml_valref_string && ref.text()[0] == '\0';
  return ref.type == tml_valref_opaque || empty ? BXML_ERR_ATTR_VALUE : 0;
}

// The comparison type and formatter of two operands.
int compare_type(tml_parser_state* ps, tml_variant_data* v, scr_compare_src* cmp) {
  // Three cases settle the type: a script or expression on either side, a variable or two unlike
  // operands, then two literals of one kind. An opaque literal against a string literal has no
  // variable to take a type from and is refused.
  const tml_valref_type lo = v->lo.type;
  const tml_valref_type ro = v->ro.type;
  auto dynamic = [](tml_valref_type t) { return t == tml_valref_script || t == tml_valref_exp; };
  int type = TML_VAR_STRING;
  const char* format = v->format;
  // A computed operand forces a string comparison even against an integer variable, whose own type
  // and formatter are then not consulted.
  if (dynamic(lo) || dynamic(ro)) {
    type = TML_VAR_STRING;
  } else if (lo != ro || lo == tml_valref_var) {
    // With two variables the left one decides both type and formatter.
    const tml_valref* var = lo == tml_valref_var ? &v->lo : ro == tml_valref_var ? &v->ro : nullptr;
    if (var == nullptr) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    if (const int rc = tml_var_type(ps, var->text(), &type); rc != 0) return BXML_FAIL(rc);
    // A format attribute outranks the variable's own formatter, and the default for the type comes
    // last.
    if (format == nullptr) {
      if (auto f = VarlibGetFormatter(ps->scope, var->text()); f) format = *f;
    }
  } else {
    type = lo == tml_valref_opaque ? TML_VAR_OPAQUE : TML_VAR_STRING;
  }
  if (format == nullptr) format = VarlibDefaultFormatter(static_cast<tml_variable_type>(type));
  cmp->op = v->op;
  // The comparison points into v, so v must outlive every use of cmp.
  cmp->lo = &v->lo;
  cmp->ro = &v->ro;
  cmp->type = static_cast<valref_type>(type);
  cmp->formatter = format;
  return 0;
}

}  // namespace

// Reading an element may also switch the code page, so position and page are both put back, and
// the next get_elem starts from the same state.
int tml_peek_elem(tml_parser_state* ps) {
  uint8_t* const at = ps->p;
  const uint8_t page = parse_get_codepage();
  const int code = get_elem(ps);
  ps->p = at;
  parse_set_codepage(page);
  return code;
}

// Serves both elements: a variant needs an address and may have no content, while a condition may
// have content, which the caller learns from tag_out and reads itself.
int parse_variant(tml_parser_state* ps, bool variant_not_condition, tml_variant_data* v, scr_compare_src* cmp,
                  uint8_t* tag_out) {
  const uint8_t tag = tml_take_tag(ps);
  *tag_out = tag;
  if (!tml_has_attrs(tag) || (variant_not_condition && tml_has_content(tag))) return BXML_FAIL(BXML_ERR_SCHEME);
  bxml_attr rows[] = {
      bxml_attr::text(attr_key).given(&v->has_key).check([v](tml_parser_state*, const char* text) {
        return key_code(text, &v->key);
      }),
      bxml_attr::valref(attr_lo, &v->lo).given(&v->has_lo),
      bxml_attr::valref(attr_ro, &v->ro).given(&v->has_ro),
      bxml_attr::valref(attr_timeout, &v->timeout).given(&v->has_timeout),
      bxml_attr::valref(attr_uri, &v->uri).given(&v->has_uri).check(screen_uri),
      bxml_attr::word(attr_op, &v->op, kCompareOps),
      bxml_attr::text(attr_format, &v->format),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // An op of "equal" counts as not given: beside a key it is accepted, while "less" is refused.
  v->op_given = v->op != SCR_OP_EQUAL;
  if (variant_not_condition && !v->has_uri) return tml_missing(ps, attr_uri);
  // A key, a timeout and a comparison exclude each other. For the first two, cmp is reset so that
  // no operands are carried along.
  if (v->has_key || v->has_timeout) {
    if (v->has_lo || v->has_ro || v->op_given || (v->has_key && v->has_timeout)) {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    *cmp = scr_compare_src{};
    return 0;
  }
  // Without key or timeout this must be a comparison, so an element with neither operand fails for
  // the missing lo.
  if (!v->has_lo) return tml_missing(ps, attr_lo);
  if (!v->has_ro) return tml_missing(ps, attr_ro);
  return compare_type(ps, v, cmp);
}

// A check-only pass walks and validates the same elements but writes no record, so each write and
// patch below depends on the flag.
int parse_next_screen(tml_parser_state* ps) {
  const bool write = (tml_priv(ps)->flags & TML_FLAG_CHECK_ONLY) == 0;
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_valref uri;
  bxml_attr row = bxml_attr::valref(attr_uri, &uri).check(screen_uri);
  if (const int rc = bxml_read_one_attr(ps, row); rc != 0) {
    return BXML_FAIL(rc == BXML_ELEM_END ? BXML_ERR_ATTR_MISSING : rc);
  }
  std::size_t end_at = 0;
  if (write) {
    if (const int rc = scr_write_nextsc(ps, &uri, &end_at); rc != 0) return BXML_FAIL(rc);
  }
  if (!tml_has_content(tag)) return 0;
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_variant) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    // Declared inside the loop so that no attribute of one variant carries over to the next; src
    // and cmp point into it and are used up before the iteration ends.
    tml_variant_data v;
    scr_compare_src cmp;
    uint8_t vtag = 0;
    if (const int rc = parse_variant(ps, true, &v, &cmp, &vtag); rc != 0) return BXML_FAIL(rc);
    if (!write) continue;
    scr_variant_src src;
    src.cmp = cmp;
    src.key = v.key;
    src.uri = &v.uri;
    src.timeout = v.has_timeout ? &v.timeout : nullptr;
    std::size_t next_at = 0;
    if (const int rc = scr_write_variant(ps, src, &next_at); rc != 0) return BXML_FAIL(rc);
    // The link to the next variant is filled in only when one follows. The peek consumes nothing,
    // and a failure it meets is reported by the get_elem that opens the next round.
    if (tml_peek_elem(ps) == element_variant) scr_patch_here(ps, next_at);
  }
  // Steps over the END byte, which the loop left at the cursor.
  ++ps->p;
  // Where the record ends is known only once its variants are written.
  if (write) scr_patch_here(ps, end_at);
  return 0;
}
