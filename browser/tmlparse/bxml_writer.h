// Writers of inline-string tokens into a post buffer. Each takes the address
// of the write position and the buffer's limit, advances the position, and
// returns 0 or BXML_ERR_SCREEN_TOO_BIG when the token does not fit (a token
// may end exactly at the limit).
#pragma once

#include <cstdint>

struct tml_scope;

// STR_I, the text and its 0 byte.
int write_string(uint8_t** pos, const uint8_t* limit, const char* str);

// STR_I, the decimal digits of `val` and a 0 byte; asks for 12 free bytes,
// the room of the longest number.
int write_ulong(uint8_t** pos, const uint8_t* limit, uint32_t val);

// STR_I and the value of the variable `name` of `scope` as text (a date as
// "DD MM YYYY hh:mm:ss GMT"); -2 when the variable cannot be read or converted.
int write_var(uint8_t** pos, const uint8_t* limit, tml_scope* scope, const char* name);

// The value token naming the variable's type ("integer", "string", "opaque"
// or "date"), or BXML_ERR_VARLIB for any other type or a missing variable.
int get_attrvalue_type(tml_scope* scope, const char* name);
