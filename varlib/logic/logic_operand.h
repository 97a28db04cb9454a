// An operand of the compiled logic: a reference resolved to a value in a
// type, either a constant (held in the reference or in the operand) or a
// variable's current value.
#pragma once

#include <cstdint>
#include <string>

#include "varlib/logic/valref.h"
#include "varlib/varlib_types.h"

enum operand_dir : uint8_t {
  OPERAND_CONSTANT = 1,
  OPERAND_VARIABLE = 2,
};

// Resolved in place; `data` may point into the operand, so it is neither
// copied nor moved.
struct operand_data {
  tml_variable_type type = TML_VAR_STRING;
  operand_dir dir = OPERAND_CONSTANT;
  const char* name = nullptr;       // a variable's name
  const char* formatter = nullptr;  // a variable's own formatter (may be null)
  // The value in `type`; null for a variable without a value (it reads as
  // its type's empty value).
  const void* data = "";
  std::string own;      // a text that no one else keeps
  tml_opaque opaque{};  // head over a constant's bytes

  operand_data() = default;
  operand_data(const operand_data&) = delete;
  operand_data& operator=(const operand_data&) = delete;

  bool is_variable() const { return dir == OPERAND_VARIABLE; }
  // Makes the operand the string constant `text`.
  void set_text(std::string text);
};

// Resolves `ref` without converting it: integer, opaque and date constants
// keep their type and point into the reference; a string constant is a
// string; an unspecified (or unknown) reference the empty string; a variable
// name the variable (its type and value: -33106 when it is unknown, the
// read's error); a script or an expression its result text, copied out of
// the shared result buffer (its code on failure).
int varlib_operand_resolve(const valref& ref, tml_scope* scope, operand_data* out);

// The operand's value as text without formatter, in `out`. 0 or the cast's code.
int varlib_operand_text(const operand_data& op, std::string* out);
