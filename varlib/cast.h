// Conversions of values between the variable types.
#pragma once

#include "varlib/varlib_types.h"

// Converts `val` (of `valtype`; null converts as 0, "", an empty opaque or
// the empty date) into a new zeroed buffer of `targtype`, using `formatter`.
// Returns the bytes written and hands the buffer (malloc'ed, the caller frees
// it) in *outbuff; on failure *outbuff is null and the result is -33103 for a
// prohibited cast, -33100 for memory, or the conversion's own code.
int VarlibConvert(const void* val, tml_variable_type valtype, tml_variable_type targtype,
                  const char* formatter, void** outbuff);

// Strips a string of the formatting that `formatter` describes, into a new
// buffer in *outbuff; the bytes written or a negative code.
int VarlibDeformat(const void* val, tml_variable_type valtype, const char* formatter, void** outbuff);
