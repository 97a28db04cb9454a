// Kinds of value reference: how an attribute's value is found at run time.
// The numbers are also the type bytes of value references in compiled screen
// images, so they never change.
#pragma once

#include <cstdint>

enum valref_type : uint8_t {
  VALREF_INT = 0,           // 32-bit constant
  VALREF_STRING = 1,        // text constant
  VALREF_OPAQUE = 2,        // byte-string constant
  VALREF_DATE = 3,          // date constant (tml_datetime)
  VALREF_VARNAME = 9,       // the value of a named variable
  VALREF_SCRIPT = 11,       // a script call: the text after "func:"
  VALREF_EXP = 12,          // an expression: the text after "exp:"
  VALREF_UNSPECIFIED = 20,  // no value given
};

// The constant kinds share their numbers with tml_variable_type.
constexpr bool valref_is_constant(int type) { return type >= VALREF_INT && type <= VALREF_DATE; }
