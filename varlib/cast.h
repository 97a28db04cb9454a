// Conversions of values between the variable types.
//
// One matrix covers every pair of types (int, string, opaque, date): copies
// on the diagonal, decimal text and seconds since 1970 for integers, Base64
// or hexadecimal text for opaque values, date patterns for dates; integer to
// opaque and opaque to or from date are prohibited (-33103). Text goes
// through the formatter given (formatter.h).
//
// In-buffer forms of the targets: int32_t; the characters and a NUL; a
// tml_opaque head directly followed by its bytes (TML_OPAQUE_HEAD + length);
// a tml_datetime.
#pragma once

#include "varlib/varlib_types.h"

// Text encodings of opaque values: hexadecimal when the formatter is exactly
// "hex", otherwise (also none, "" and "base64") Base64.
enum opaq_format {
  OPAQ_HEX_FORMAT = 0,
  OPAQ_BASE64_FORMAT = 1,
};
opaq_format varlib_opaque_format(const char* formatter);

// The buffer VarlibCastValue needs to convert `val` (of `valtype`; null
// converts as 0, "", an empty opaque or the empty date) to `targtype`, or a
// negative code: -33103 for a prohibited cast, -33113 for an invalid
// formatter, -33114 for opaque text that holds more than 65535 bytes.
int VarlibGetCastSize(const void* val, tml_variable_type valtype, tml_variable_type targtype,
                      const char* formatter);

// Converts `value` into outbuf, at most bufsize bytes. Returns the bytes
// written (a string's length plus 1), 0 when the buffer cannot hold a
// fixed-size result, or a negative code: -33103 for a prohibited cast or a
// text that is not a 32-bit whole number (nor, for a date, a count of
// seconds that fits one), -33114 for text that the formatter or the
// encoding refuses, -33113 for an invalid formatter, the date checks'
// codes (-33116 .. -33123) for an invalid date.
int VarlibCastValue(void* outbuf, int bufsize, tml_variable_type targtype, const void* value,
                    tml_variable_type valtype, const char* formatter);

// Sizes, allocates (zeroed, malloc) and converts. Returns the bytes written
// and hands the buffer (the caller frees it) in *outbuff; on failure *outbuff
// is null and the result is the code of VarlibGetCastSize or VarlibCastValue,
// or -33100 for memory.
int VarlibConvert(const void* val, tml_variable_type valtype, tml_variable_type targtype,
                  const char* formatter, void** outbuff);

// Strips a string of the formatting that `formatter` describes (hidden
// positions come out in clear) into a new buffer in *outbuff; without a
// formatter the string is copied. The bytes written or a negative code.
int VarlibDeformat(const void* val, tml_variable_type valtype, const char* formatter, void** outbuff);
