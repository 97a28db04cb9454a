// Running variable settings. Constants reach a setting as texts; each
// operation converts them into the target's type itself and writes the
// target last, so a failing setting leaves it as it was.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "utils/common/sep_list.h"
#include "varlib/cast.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/datetime.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"
#include "varlib/logic/logic_condition.h"
#include "varlib/logic/logic_operand.h"
#include "varlib/varlib.h"

namespace {

// One setting under way: its target, its formatter and the details of the
// last conversion that failed, for the error line.
struct setvar_ctx {
  tml_scope* scope = nullptr;
  const char* varname = nullptr;
  tml_variable_type type = TML_VAR_ERROR;
  std::string formatter;
  bool formatter_undefined = false;  // the target's own formatter stands in

  const void* fail_data = nullptr;
  const char* fail_formatter = nullptr;
  tml_variable_type fail_type = TML_VAR_ERROR;
  tml_variable_type fail_cast = TML_VAR_ERROR;

  int fail(int code) const {
    return VarlibErrPrepare(code, varname, fail_formatter, fail_data, fail_type, fail_cast);
  }
  // Converts the operand into `to` inside it; of the same type it is used as
  // it is.
  int convert(operand_data& op, tml_variable_type to, const char* with, ValueBuffer* held) {
    if (op.type == to) return 0;
    void* raw = nullptr;
    const int rc = VarlibConvert(op.data, op.type, to, with, &raw);
    held->reset(raw);
    if (rc < 0) {
      fail_data = op.data;
      fail_formatter = with;
      fail_type = op.type;
      fail_cast = to;
      return rc;
    }
    op.type = to;
    op.data = held->get();
    return 0;
  }
  // A write that took nothing still succeeds.
  static int written(int rc) { return rc < 0 ? rc : 0; }
};

// An operand of a setting: a variable with its value and formatter, or any
// other reference as a text constant (none: the empty text).
int prepare_operand(const valref& ref, tml_scope* scope, operand_data* op) {
  if (ref.type == VALREF_VARNAME)
    return varlib_operand_resolve(ref, scope, op) < 0 ? VARLIB_ERR_SETVAR_OPERAND : 0;
  if (!VarlibIsValrefSpecified(&ref)) {
    op->set_text({});
    return 0;
  }
  if (const int rc = varlib_operand_resolve(ref, scope, op); rc < 0) return rc;
  if (op->type == TML_VAR_STRING) return 0;
  std::string text;
  if (const int rc = varlib_operand_text(*op, &text); rc < 0) return rc;
  op->set_text(std::move(text));
  return 0;
}

// SETVAR_SET deformats a text written into a text; SETVAR_FORMAT formats it.
int run_assign(setvar_ctx& ctx, var_operation op, const operand_data& lo) {
  if (op == SETVAR_FORMAT && ctx.type != TML_VAR_STRING) return ctx.fail(VARLIB_ERR_INVALID_VALUE);
  if (ctx.type == TML_VAR_OPAQUE && lo.type != TML_VAR_STRING && lo.type != TML_VAR_OPAQUE)
    return ctx.fail(VARLIB_ERR_PROHIBITED_CAST);
  const char* formatter = ctx.formatter.c_str();
  if (ctx.formatter_undefined && lo.type != TML_VAR_STRING) formatter = VarlibDefaultFormatter(lo.type);
  const int valid = VarlibFormatterValidate(formatter, lo.is_variable() ? lo.type : ctx.type);
  if (valid < 0) return valid;
  return setvar_ctx::written(
      VarlibCast(ctx.scope, ctx.varname, lo.data, lo.type, formatter, op == SETVAR_SET ? 1 : 0));
}

std::string_view view_or_empty(const void* data) {
  return data != nullptr ? static_cast<const char*>(data) : "";
}
int32_t int_of(const void* data) {
  return data != nullptr ? *static_cast<const int32_t*>(data) : 0;
}

// n > 0 cuts n characters off the end, n < 0 -n off the start.
std::string cut_text(std::string_view text, int32_t n) {
  const auto size = static_cast<int64_t>(text.size());
  const int64_t count = n < 0 ? -static_cast<int64_t>(n) : n;
  if (count >= size) return {};
  return std::string(n < 0 ? text.substr(static_cast<std::size_t>(count))
                           : text.substr(0, text.size() - count));
}

tml_datetime move_date(const tml_datetime& date, int32_t seconds, bool minus) {
  tml_datetime out{};
  if (!minus) {
    ChangeDatetime(&date, seconds, &out);
  } else if (seconds == INT32_MIN) {  // its negation does not fit 32 bits
    ChangeDatetime(&date, INT32_MAX, &out);
    ChangeDatetime(&out, 1, &out);
  } else {
    ChangeDatetime(&date, -seconds, &out);
  }
  return out;
}

// SETVAR_PLUS and SETVAR_MINUS: integers add, texts join or lose characters,
// dates move by a number of seconds.
int run_binary(setvar_ctx& ctx, var_operation op, operand_data* lo, operand_data* ro) {
  const tml_variable_type t = ctx.type;
  const bool minus = op == SETVAR_MINUS;
  if (t == TML_VAR_OPAQUE) return ctx.fail(VARLIB_ERR_SETVAR_OPAQUE);
  if (t == TML_VAR_DATE && !lo->is_variable()) std::swap(lo, ro);
  const bool by_count = t == TML_VAR_DATE || (t == TML_VAR_STRING && minus);
  const bool text_less_int_var = t == TML_VAR_STRING && minus && lo->is_variable() &&
                                 lo->type == TML_VAR_STRING && ro->is_variable() && ro->type == TML_VAR_INT;
  if (!text_less_int_var) {
    if (t == TML_VAR_DATE) {
      if (!lo->is_variable()) return ctx.fail(VARLIB_ERR_SETVAR_DATE);
      if (ro->is_variable() && ro->type != TML_VAR_INT) return ctx.fail(VARLIB_ERR_SETVAR_DATE);
    }
    // The count of a date move was checked above.
    const bool ro_checked = t == TML_VAR_DATE;
    if ((lo->is_variable() && lo->type != t) || (!ro_checked && ro->is_variable() && ro->type != t))
      return ctx.fail(VARLIB_ERR_SETVAR_INDIRECT_CAST);
  }

  ValueBuffer lo_held, ro_held;
  const char* formatter = ctx.formatter.c_str();
  if (const int rc = ctx.convert(*lo, t, formatter, &lo_held); rc < 0) return ctx.fail(rc);
  if (const int rc = by_count ? ctx.convert(*ro, TML_VAR_INT, nullptr, &ro_held)
                              : ctx.convert(*ro, t, formatter, &ro_held);
      rc < 0)
    return ctx.fail(rc);

  switch (t) {
    case TML_VAR_INT: {
      const auto a = static_cast<uint32_t>(int_of(lo->data)), b = static_cast<uint32_t>(int_of(ro->data));
      const auto result = static_cast<int32_t>(minus ? a - b : a + b);
      return setvar_ctx::written(VarlibWrite(ctx.scope, ctx.varname, &result));
    }
    case TML_VAR_STRING: {
      const std::string result = minus ? cut_text(view_or_empty(lo->data), int_of(ro->data))
                                       : std::string(view_or_empty(lo->data)).append(view_or_empty(ro->data));
      return setvar_ctx::written(VarlibWrite(ctx.scope, ctx.varname, result.c_str()));
    }
    default: {
      static const tml_datetime empty{};
      const auto* date = lo->data != nullptr ? static_cast<const tml_datetime*>(lo->data) : &empty;
      const tml_datetime result = move_date(*date, int_of(ro->data), minus);
      if (const int rc = ValidateDatetime(&result); rc < 0) return ctx.fail(rc);
      return setvar_ctx::written(VarlibWrite(ctx.scope, ctx.varname, &result));
    }
  }
}

// A count written as a number: without a formatter of its own it takes the
// integers' default, as the target's own (a text mask) does not fit it.
const char* count_formatter(const setvar_ctx& ctx) {
  return ctx.formatter_undefined ? VarlibDefaultFormatter(TML_VAR_INT) : ctx.formatter.c_str();
}

// SETVAR_NUMBER: the number of items of the left operand's list.
int run_number(setvar_ctx& ctx, const operand_data& lo) {
  std::string list;
  if (const int rc = varlib_operand_text(lo, &list); rc < 0) return ctx.fail(rc);
  const int32_t count = sep_list_size(list);
  return setvar_ctx::written(
      VarlibCast(ctx.scope, ctx.varname, &count, TML_VAR_INT, count_formatter(ctx), 1));
}

// SETVAR_ITEM: the item of the left operand's list at the right operand's index.
int run_item(setvar_ctx& ctx, const operand_data& lo, operand_data& ro) {
  std::string list;
  if (const int rc = varlib_operand_text(lo, &list); rc < 0) return ctx.fail(rc);
  ValueBuffer held;
  if (const int rc = ctx.convert(ro, TML_VAR_INT, nullptr, &held); rc < 0) return ctx.fail(rc);
  const std::string item(sep_list_item(list, static_cast<uint32_t>(int_of(ro.data))));
  return setvar_ctx::written(
      VarlibCast(ctx.scope, ctx.varname, item.c_str(), TML_VAR_STRING, ctx.formatter.c_str(), 1));
}

int run_setvar(const setvar& sv, tml_scope* scope) {
  setvar_ctx ctx;
  ctx.scope = scope;
  ctx.varname = sv.varname.c_str();
  ctx.type = VarlibGetType(scope, ctx.varname);
  if (ctx.type == TML_VAR_ERROR) return ctx.fail(VARLIB_ERR_INVALID_VALUE);
  ctx.formatter = sv.bop.formatter;
  if (ctx.formatter.empty()) {
    auto own = VarlibGetFormatter(scope, ctx.varname);
    if (!own) return ctx.fail(VARLIB_ERR_INVALID_VALUE);
    if (*own != nullptr) ctx.formatter = *own;
    ctx.formatter_undefined = true;
  }

  operand_data lo, ro;
  if (const int rc = prepare_operand(sv.bop.lo, scope, &lo); rc < 0) return ctx.fail(rc);
  if (const int rc = prepare_operand(sv.bop.ro, scope, &ro); rc < 0) return ctx.fail(rc);

  switch (sv.bop.op) {
    case SETVAR_SET:
    case SETVAR_FORMAT:
      return run_assign(ctx, sv.bop.op, lo);
    case SETVAR_PLUS:
    case SETVAR_MINUS:
      return run_binary(ctx, sv.bop.op, &lo, &ro);
    case SETVAR_NUMBER:
      return run_number(ctx, lo);
    case SETVAR_ITEM:
      return run_item(ctx, lo, ro);
    default:
      return ctx.fail(VARLIB_ERR_INVALID_VALUE);
  }
}

int run_list(std::span<const setvar> list, tml_scope* scope) {
  for (const setvar& sv : list) {
    if (sv.type != SETVAR_CONDITION) {
      if (const int rc = run_setvar(sv, scope); rc != 0) return rc;
      continue;
    }
    const int holds = varlib_run_condition(sv.bop, scope);
    if (holds < 0) return holds;
    if (holds == 0) continue;
    // A condition's settings are plain settings, whatever their kind.
    for (const setvar& nested : sv.setvars) {
      if (const int rc = run_setvar(nested, scope); rc != 0) return rc;
    }
  }
  return 0;
}

}  // namespace

int VarlibSetvars(std::span<const setvar> list, tml_scope* scope) {
  if (scope == nullptr) return VarlibErr(VARLIB_ERR_SCOPE);
  try {
    return run_list(list, scope);
  } catch (const std::bad_alloc&) {
    return VarlibErr(VARLIB_ERR_MEMORY);
  }
}
