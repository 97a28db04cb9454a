// Value references: how an attribute's value is found at run time. A
// reference holds a constant (integer, text, bytes or date), or names a
// variable, a script call ("func:") or an expression ("exp:"), which the
// store resolves when the value is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/common/result.h"
#include "varlib/valref_type.h"
#include "varlib/varlib_types.h"

// One reference; it owns its text and bytes.
struct valref {
  valref_type type = VALREF_UNSPECIFIED;
  int32_t integer = 0;         // VALREF_INT
  std::string text;            // string, variable name, script call, expression
  std::vector<uint8_t> bytes;  // VALREF_OPAQUE
  tml_datetime date{};         // VALREF_DATE
};

// The text of a resolved reference. It lives in the store's one shared
// result buffer (32768 bytes) and stays valid only until the next
// resolution: the next VarlibValref, VarlibValrefInt, setvar, condition,
// template, getvar format or variant, and every script or expression run.
// Copy what you keep. current() tells whether the text is still there;
// reading a stale text is a programming error (asserted).
class valref_text {
 public:
  std::string_view view() const;
  // NUL-terminated.
  const char* c_str() const { return view().data(); }
  std::size_t size() const { return view().size(); }
  std::string str() const { return std::string(view()); }
  bool current() const;

 private:
  friend valref_text valref_text_make(std::string_view text, uint64_t generation);
  valref_text(std::string_view text, uint64_t generation) : text_(text), generation_(generation) {}

  std::string_view text_;
  uint64_t generation_ = 0;
};

// Resolves the reference to text (a variable's value, a script's or an
// expression's result, a constant) cast to a string without formatter.
// -33104 for a null scope; a variable's read error; the script's or the
// expression's code; -33114 for a value whose text does not fit the shared
// buffer (it is never cut short).
zuk::Result<valref_text> VarlibValref(const valref* ref, tml_scope* scope);
// The same cast to an integer without formatter.
zuk::Result<int32_t> VarlibValrefInt(const valref* ref, tml_scope* scope);

// Builds a reference of `type` from `data`: an integer copies 4 bytes; a
// string, variable name, script or expression the NUL-terminated text (null:
// ""); an opaque `size` bytes; a date a tml_datetime. Any other type makes
// it unspecified. 0, or -33100 when memory fails.
int VarlibValrefSet(valref* ref, int type, const void* data, uint16_t size);
// Moves src into trg; src becomes the integer 0.
void VarlibValrefMove(valref* trg, valref* src);
// Drops the owned text and bytes; the reference becomes unspecified.
void VarlibValrefFree(valref* ref);
inline bool VarlibIsValrefSpecified(const valref* ref) {
  return ref->type != VALREF_UNSPECIFIED;
}

// Assigns the reference's value to the variable `varname`, cast to its type
// without formatter: constants in their own type, a variable's value, a
// script's or an expression's text. An unspecified reference does nothing.
// 0, -33144 when either variable is unknown, or the failing step's code.
int VarlibValref2Var(const valref* ref, const char* varname, tml_scope* scope);
