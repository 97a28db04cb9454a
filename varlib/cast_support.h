// Helpers of the conversions: which pairs convert, and the byte counts of
// opaque values held as text, exact for any text the decoders accept so
// that a decoded value is never cut short.
#pragma once

#include <cstddef>
#include <string_view>

#include "varlib/cast.h"

// Whether a formatter is given: neither null nor empty.
inline bool has_formatter(const char* formatter) { return formatter != nullptr && *formatter != '\0'; }

// Whether the matrix converts `valtype` to `targtype` (both 0 to 3).
bool varlib_cast_allowed(int valtype, int targtype);

// What a null source of `type` converts as: 0, "", an empty opaque value or
// the empty date. Sizes and conversions take it alike.
const void* varlib_empty_value(tml_variable_type type);

// Bytes that `text` decodes to in `format` (for hexadecimal: its numbers;
// for Base64: six bits per alphabet character, padded or not).
std::size_t varlib_opaque_text_bytes(std::string_view text, opaq_format format);
