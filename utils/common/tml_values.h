// The value types that variables, messages and the scheduler share: the
// variable types, the byte string and the date. They live here, below the
// variable store, so that modules which only carry values need nothing of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/common/calendar.h"

enum tml_variable_type {
  TML_VAR_INT = 0,     // signed 32-bit integer
  TML_VAR_STRING = 1,  // NUL-terminated byte string
  TML_VAR_OPAQUE = 2,  // tml_opaque
  TML_VAR_DATE = 3,    // tml_datetime
  TML_VAR_ERROR = 255, // type of a variable that cannot be found
};

// A type is valid when no bit but the two lowest is set.
constexpr bool tml_type_valid(int type) { return (type & ~3) == 0; }

// A byte string. In a value buffer the bytes follow the record directly, so
// one allocation holds the whole value; `bytes` is null when it is empty.
struct tml_opaque {
  uint16_t length;
  uint8_t* bytes;
};
inline constexpr std::size_t TML_OPAQUE_HEAD = sizeof(tml_opaque);

// Date and time: the calendar's record (zone: hours east of GMT, -12 to 13;
// all zero is the empty date).
using tml_datetime = s_datetime;
