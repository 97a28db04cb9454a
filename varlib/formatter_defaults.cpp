/*
 * Picks a static format string by variable type; callers never own or free it.
 */
#include "varlib/formatter_defaults.h"

const char* VarlibDefaultFormatter(tml_variable_type type) {
  switch (type) {
    case TML_VAR_INT: return "-0*";
    case TML_VAR_STRING: return "c*";
    case TML_VAR_OPAQUE: return "";
    case TML_VAR_DATE: return "YYYY/MM/DD";
    default: return nullptr;
  }
}
