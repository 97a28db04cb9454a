// The compiled logic of a screen, as records that the loader builds from the
// screen image: variable settings (setvars) with conditions, string
// templates with their getvars, and variants (a conditional, key-bound or
// timed target address). The store runs them here.
//
// Records own their parts. Every function that resolves a reference may
// overwrite the shared result buffer (valref.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "utils/common/result.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib_types.h"

// Operations: assignments below SETVAR_MAX_OP, comparisons above it.
enum var_operation : uint8_t {
  SETVAR_PLUS = 0,
  SETVAR_MINUS = 1,
  SETVAR_SET = 2,
  SETVAR_FORMAT = 3,
  SETVAR_ITEM = 4,
  SETVAR_NUMBER = 5,
  SETVAR_MAX_OP = 6,
  VAROP_EQUAL = 7,
  VAROP_NOT_EQUAL = 8,
  VAROP_LESS = 9,
  VAROP_LESS_OR_EQUAL = 10,
  VAROP_CONTAINS = 11,
};

// An assignment or a comparison; an empty formatter means none.
struct binary_op_data {
  var_operation op = SETVAR_SET;
  valref lo;
  valref ro;
  std::string formatter;
};

enum setvar_type : uint8_t {
  SETVAR_SETVAR = 0,
  SETVAR_CONDITION = 1,
};

// A setting of `varname`, or a condition whose settings run when it holds.
struct setvar {
  setvar_type type = SETVAR_SETVAR;
  binary_op_data bop;
  std::string varname;          // the target of a setting
  std::vector<setvar> setvars;  // a condition's settings, run as plain settings
};

// A variable shown as text; an unspecified format means its own formatter.
struct getvar {
  valref format;
  std::string name;
};

// A text with %1 .. %9 standing for its getvars, written to `varname`.
struct strtemplate {
  std::string formatter;  // the template text
  std::string varname;
  std::vector<getvar> getvar_list;
};

// Key codes of a variant: none, and any key.
inline constexpr int32_t VARIANT_NO_KEY = 0;
inline constexpr int32_t VARIANT_ANY_KEY = 255;

// A target address chosen by its condition, by a key or after a time-out.
struct tml_variant {
  binary_op_data bop;
  int32_t key = VARIANT_NO_KEY;
  valref timeout;
  valref uri;
};

// Runs the settings in order; a condition runs its settings when it holds.
// The first failure stops the list and is returned; the settings before it
// stay applied (the caller undoes them). -33104 for a null scope.
int VarlibSetvars(std::span<const setvar> list, tml_scope* scope);

// Expands each template into its string variable, in order; the first
// failure stops the list. -33143 for a target that is not a string variable
// or a bad %-reference, -33104 for a null scope.
int VarlibStrtemplates(std::span<const strtemplate> list, tml_scope* scope);

// The buffer VarlibGetvar needs (at least 1). With `strval` (text being
// edited) the variable's type is sized with a value of the widest form.
int VarlibGetvarSize(const getvar* gv, tml_scope* scope, const char* strval);
// The variable's value (or `strval` read in its type) as text with the
// getvar's format, cut to `buf`; its length plus 1. -33138 for an unknown
// variable, the conversion's code otherwise.
int VarlibGetvar(const getvar* gv, tml_scope* scope, std::span<char> buf, const char* strval);

// A conditional variant (no key, no time-out) whose condition holds: its
// address, cut to out.size() - 1 characters, and the length written. Any
// other variant, or a false condition: the empty text and 0.
int VarlibProcessVariant(const tml_variant* variant, tml_scope* scope, std::span<char> out);
// The address of the first variant bound to `key_code` or to any key;
// null for key 0 or when none is.
const valref* VarlibVariantByKey(std::span<const tml_variant> list, int key_code);
// The first timed variant: its time-out, with *uri set to its address; 0
// and null when there is none.
zuk::Result<int32_t> VarlibVariantTimeout(std::span<const tml_variant> list, tml_scope* scope,
                                          const valref** uri);
