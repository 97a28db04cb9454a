// Conditions compare two operands in one type. Strings are ordered by length
// only: "less" between texts compares their lengths.
#include "varlib/logic/logic_condition.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "varlib/cast.h"
#include "varlib/datetime.h"
#include "varlib/logic/logic_operand.h"
#include "varlib/varlib.h"

namespace {

// The difference of the two values and the tests the operations need.
struct comparison {
  // Only the sign matters to the ordering tests. For texts and opaques it is the difference in
  // length, kept signed and wide so that subtracting the sizes does not wrap.
  long long d = 0;
  bool equal = false;
  bool contains = false;
};

// Null reads as the empty text. Since `d` holds lengths only, "abc" against "abd" gives d = 0 with
// `equal` false: not equal, not less, yet less-or-equal holds.
comparison compare_strings(const void* l, const void* r) {
  const std::string_view a = l != nullptr ? static_cast<const char*>(l) : "";
  const std::string_view b = r != nullptr ? static_cast<const char*>(r) : "";
  comparison c;
  c.d = static_cast<long long>(a.size()) - static_cast<long long>(b.size());
  // An empty right text is contained in any left text, an empty one included; an empty left text
  // contains nothing else.
  if (a.empty() || b.empty()) {
    c.equal = a.empty() && b.empty();
    c.contains = b.empty();
  } else {
    c.equal = a == b;
    c.contains = a.find(b) != std::string_view::npos;
  }
  return c;
}

// Null reads as 0. `contains` stays false, as it does for opaques and dates, so VAROP_CONTAINS
// holds only between texts.
comparison compare_ints(const void* l, const void* r) {
  const int32_t a = l != nullptr ? *static_cast<const int32_t*>(l) : 0;
  const int32_t b = r != nullptr ? *static_cast<const int32_t*>(r) : 0;
  comparison c;
  c.d = a < b ? -1 : a > b ? 1 : 0;
  c.equal = a == b;
  return c;
}

comparison compare_opaques(const void* l, const void* r) {
  static const tml_opaque none{0, nullptr};
  const auto* a = l != nullptr ? static_cast<const tml_opaque*>(l) : &none;
  const auto* b = r != nullptr ? static_cast<const tml_opaque*>(r) : &none;
  comparison c;
  c.d = static_cast<long long>(a->length) - static_cast<long long>(b->length);
  // The bytes are compared only when the lengths match and are not zero, so the null pointer of an
  // empty opaque never reaches memcmp.
  c.equal = c.d == 0 && (a->length == 0 || std::memcmp(a->bytes, b->bytes, a->length) == 0);
  return c;
}

comparison compare_dates(const void* l, const void* r) {
  static const tml_datetime empty{};
  const auto* a = l != nullptr ? static_cast<const tml_datetime*>(l) : &empty;
  const auto* b = r != nullptr ? static_cast<const tml_datetime*>(r) : &empty;
  comparison c;
  c.d = VarlibCompareDatetime(a, b);
  c.equal = c.d == 0;  // the same moment in any zones
  return c;
}

// Both values must already be in `type`: the pointers are cast without a check, so
// varlib_run_condition brings the operands to one type first.
comparison compare(tml_variable_type type, const void* l, const void* r) {
  switch (type) {
    case TML_VAR_INT:
      return compare_ints(l, r);
    case TML_VAR_OPAQUE:
      return compare_opaques(l, r);
    case TML_VAR_DATE:
      return compare_dates(l, r);
    default:
      return compare_strings(l, r);
  }
}

// Converts a constant into `type` inside the operand. Of the same type it is
// taken as it is: constants are stored bare, as the variables are.
int convert_constant(operand_data& op, tml_variable_type type, const char* formatter, ValueBuffer* held) {
  if (op.type == type) return 0;
  void* raw = nullptr;
  const int rc = VarlibConvert(op.data, op.type, type, formatter, &raw);
  // Taken over before the code is tested, so that whatever was allocated is released on failure
  // too. On success op.data points into `held`, which must therefore outlive the comparison.
  held->reset(raw);
  if (rc < 0) return rc;
  op.type = type;
  op.data = held->get();
  return 0;
}

bool holds(var_operation op, const comparison& c) {
  switch (op) {
    case VAROP_EQUAL:
      // Equality needs both tests, because texts or opaques of the same length have d = 0 even
      // when their contents differ.
      return c.d == 0 && c.equal;
    case VAROP_NOT_EQUAL:
      return !(c.d == 0 && c.equal);
    case VAROP_LESS:
      return c.d < 0;
    case VAROP_LESS_OR_EQUAL:
      return c.d <= 0;
    case VAROP_CONTAINS:
      return c.contains;
    // Assignment operations end here, so a condition that carries one is simply false.
    default:
      return false;
  }
}

}  // namespace

// Resolves both operands, rejects pairs that have no common type, converts what is left to one
// type and compares. A variable is never converted; the constant beside it is, and two constants
// meet as texts.
int varlib_run_condition(const binary_op_data& bop, tml_scope* scope) {
  try {
    operand_data lo, ro;
    if (varlib_operand_resolve(bop.lo, scope, &lo) < 0 || varlib_operand_resolve(bop.ro, scope, &ro) < 0)
      return VarlibErrPrepare(VARLIB_ERR_VARIANT, nullptr, nullptr, nullptr, TML_VAR_ERROR, TML_VAR_ERROR);
    // One string among two constants is enough to go on: integer 5 against "5" is compared as
    // text, while integer 5 against integer 5 is refused.
    if (!lo.is_variable() && !ro.is_variable() && lo.type != TML_VAR_STRING && ro.type != TML_VAR_STRING)
      return VarlibErrPrepare(VARLIB_ERR_VARIANT_CONSTANTS, nullptr, nullptr, nullptr, TML_VAR_ERROR,
                              TML_VAR_ERROR);
    if (lo.is_variable() && ro.is_variable() && lo.type != ro.type)
      return VarlibErrPrepare(VARLIB_ERR_VARIANT_CAST, ro.name, nullptr, nullptr, ro.type, lo.type);

    const char* formatter = bop.formatter.empty() ? nullptr : bop.formatter.c_str();
    // Declared at this level because a converted constant's data lives here until compare has read
    // it.
    ValueBuffer held;
    tml_variable_type type = lo.type;
    // Exactly one side is a variable, and its type decides. An integer variable of 7 against a
    // constant that converts to 9 gives d = -1, so "less" holds; as texts both have length 1 and
    // it would not.
    if (lo.is_variable() != ro.is_variable()) {
      // References, not a swap: the constant is converted in place, and the left operand stays on
      // the left for the ordering tests.
      operand_data& variable = lo.is_variable() ? lo : ro;
      operand_data& constant = lo.is_variable() ? ro : lo;
      // The condition's own formatter takes precedence over the variable's.
      const char* with = formatter != nullptr ? formatter : variable.formatter;
      const tml_variable_type from = constant.type;
      const void* data = constant.data;
      if (const int rc = convert_constant(constant, variable.type, with, &held); rc < 0)
        return VarlibErrPrepare(rc, variable.name, with, data, from, variable.type);
      type = variable.type;
    } else if (!lo.is_variable()) {
      // Two constants compare as texts.
      for (operand_data* op : {&lo, &ro}) {
        if (op->type == TML_VAR_STRING) continue;
        std::string text;
        if (const int rc = varlib_operand_text(*op, &text); rc < 0)
          return VarlibErrPrepare(rc, nullptr, nullptr, op->data, op->type, TML_VAR_STRING);
        // The operand keeps the text itself, so it outlasts the local string.
        op->set_text(std::move(text));
      }
      type = TML_VAR_STRING;
    }
    // Two variables of the same type come straight here with the left one's type and no
    // conversion.
    return holds(bop.op, compare(type, lo.data, ro.data)) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return VARLIB_ERR_MEMORY;
  }
}
