/*
 * Thin wrappers give the variable store a typed value and its matching type tag, always in the
 * system scope. They keep no state and pass the store's result back unchanged, so checking it is
 * left to the caller.
 */
#include "browser/parsers/card_vars.h"

#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

int card_var_text(const char* name, const char* value) {
  return VarlibCast(system_scope, name, value, TML_VAR_STRING, nullptr, 0);
}

int card_var_int(const char* name, int32_t value) {
  return VarlibCast(system_scope, name, &value, TML_VAR_INT, nullptr, 0);
}

int card_var_date(const char* name, const tml_datetime& value) {
  return VarlibCast(system_scope, name, &value, TML_VAR_DATE, nullptr, 0);
}

int card_var_empty_opaque(const char* name) {
  const tml_opaque empty{0, nullptr};
  return VarlibCast(system_scope, name, &empty, TML_VAR_OPAQUE, nullptr, 0);
}

int card_var_none(const char* name) {
  return VarlibWrite(system_scope, name, nullptr);
}
