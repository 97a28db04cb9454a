// The steps of the format engine over a compiled formatter. Text goes into
// a caller's string (cleared first); the public entries of formatter.h copy
// it into the caller's buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "varlib/format_mask.h"
#include "varlib/varlib_types.h"

// Walks a string or integer mask over `input` (mode of formatter.h).
// Returns 0 or a negative code; in input mode *hint receives the
// next-symbol hint.
int frmt_walk(const frmt_mask& mask, std::string_view input, uint8_t mode, std::string& out, int* hint);
// What frmt_walk may write, with the terminator.
int frmt_walk_size(const frmt_mask& mask, std::string_view input, uint8_t mode);

// Writes a date with a date pattern; the empty date gives "". -33114 for a
// date whose shown fields are wider than their tokens (a year past 9999), so
// that the text never passes frmt_date_size.
int frmt_date_format(const frmt_mask& mask, const tml_datetime& dt, uint8_t mode, std::string& out);
// Reads a date's text. Returns 0 or -33114; in input mode a partial text is
// accepted, fields not typed stay 0 and *hint tells what comes next.
int frmt_date_parse(const frmt_mask& mask, std::string_view text, uint8_t mode, tml_datetime* out, int* hint);
// What frmt_date_format may write, with the terminator.
int frmt_date_size(const frmt_mask& mask, uint8_t mode);
