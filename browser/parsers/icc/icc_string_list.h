// Semicolon-separated lists kept in text variables of the system scope, and
// texts of variables mapped to numbers.
#pragma once

#include <cstdint>

// Bit of `param`: add the item only when the list does not hold it yet.
inline constexpr int STRING_LIST_UNIQUE = 1;

// One row of a text-to-number table; a row without text ends the table.
struct enum_to_str {
  int8_t enum_val;
  const char* str_val;
};

// Appends `item` to the list in `varname` (an empty list becomes the item).
// 0, or -32855 when the variable cannot be read or written.
int AddStringToStringList(const char* varname, const char* item, int param);
// Appends `length` bytes as upper-case hexadecimal text.
int AddHexaToStringList(const char* varname, const uint8_t* bytes, int length, int param);
// Item `index` (from 0) of the list in `varname` into `out` of `maxlen` bytes,
// cut to fit: 0, or -1 when the variable or a non-empty item is missing.
int GetItemFromStringList(const char* varname, int index, char* out, int maxlen);
// The value of the row whose text equals the variable's text lower-cased; -1
// when unreadable, 32 characters or longer, or in no row.
int str2enum_get(const char* var_name, const enum_to_str* array);
