// The format engine: how a value of a variable looks as text.
//
// A formatter string is a mask of digit and character positions with literal
// characters (strings and integers), a pattern of date tokens (dates) or an
// encoding name (opaque values). The engine formats a value into text, strips
// the formatting from a text (unformat), measures either, validates a
// formatter, and formats text being typed into an input with placeholders for
// the positions still empty, telling what may be typed next.
//
// Values handed to the engine: text for strings and integers (an integer as
// its decimal text) in both directions; a tml_datetime to format a date and
// the date's text to unformat one (into a tml_datetime).
#pragma once

#include <cstdint>

#include "varlib/varlib_types.h"

// Mode byte of Format and FormattedSize.
inline constexpr uint8_t FRMT_MODE_FORMAT = 1;             // value to text; clear: text to value
inline constexpr uint8_t FRMT_MODE_SKIP_LITERALS = 2;      // literals neither written nor expected
inline constexpr uint8_t FRMT_MODE_INPUT = 4;              // text being typed: placeholders and a hint
inline constexpr uint8_t FRMT_MODE_DONT_HIDE_LAST = 8;     // the last character shows in clear
inline constexpr uint8_t FRMT_MODE_DONT_VALIDATE_LAST = 16;  // ... is not checked, and may overflow by one
inline constexpr uint8_t FRMT_MODE_DONT_HIDE = 32;         // hidden positions show in clear
inline constexpr uint8_t FRMT_MODE_ZERO_PLACEHOLDERS = 64;  // empty digit positions show "0"
inline constexpr uint8_t FRMT_MODE_MEASURE = 128;          // check and count, write nothing

// What may be typed next (the result of input mode).
inline constexpr int FRMT_NEXT_DIGIT = 1;
inline constexpr int FRMT_NEXT_ANY = 2;
inline constexpr int FRMT_NEXT_FULL = 3;

// VarlibFormatString's result for an integer text beyond 32 bits.
inline constexpr int FRMT_INT_OVERFLOW = 4;

// Formats (mode & FRMT_MODE_FORMAT) or unformats `inp_data` of `type` with
// `formatter` (null or "" means the type's default) into out_data, at most
// out_size bytes. Returns the bytes written (text: its length plus 1; a date
// read back: 12), in input mode the next-symbol hint; -33113 for an invalid
// formatter (traced), -33114 for a value that does not fit it. Nothing is
// written on failure.
int Format(const void* inp_data, const char* formatter, tml_variable_type type, uint8_t mode,
           void* out_data, int out_size);

// The buffer Format needs for the same arguments: positions, repeated
// positions, the terminator and (formatting) the literal characters; 12 for
// a date read back. Negative for an invalid formatter.
int FormattedSize(const void* data, const char* formatter, tml_variable_type type, uint8_t mode);

// Formats text being typed into an input of `type` (string, integer or date)
// into outstr, which holds VarlibFormatStringSize bytes. A date's text is
// formatted with a digit mask derived from its pattern. Returns the
// next-symbol hint; 3 and nothing written for a null formatter;
// FRMT_INT_OVERFLOW and nothing written for an integer text beyond 32 bits;
// negative (and traced) on error.
int VarlibFormatString(char* outstr, const char* instr, tml_variable_type type, const char* formatter,
                       uint8_t dont_hide, uint8_t dont_validate);
int VarlibFormatStringSize(const char* instr, tml_variable_type type, const char* formatter);

// 0, or the parse error of `formatter` for `type` (traced).
int VarlibFormatterValidate(const char* formatter, tml_variable_type type);

// 1 when the integer mask (null: the default) allows a sign.
int VarlibSignFormatter(const char* formatter);

// A date as its tokens only, without the pattern's literals. str holds at
// least FormattedSize bytes of the date. 0 or the traced error.
int VarlibDatePureFormat(char* str, const tml_datetime* dt, const char* formatter);
// Reads such a text, also when partly typed, into a zeroed *dt; fields not
// typed stay 0. 0 or the traced error.
int VarlibDatePureUnformat(tml_datetime* dt, const char* str, const char* formatter);
