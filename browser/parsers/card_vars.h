// Writing the card variables of the system scope. Each value is cast to the
// variable's declared type; the result is the store's (negative on failure).
#pragma once

#include <cstdint>
#include <string_view>

#include "utils/common/tml_values.h"

int card_var_text(const char* name, const char* value);
int card_var_int(const char* name, int32_t value);
int card_var_date(const char* name, const tml_datetime& value);
// An opaque value of length 0.
int card_var_empty_opaque(const char* name);
// No value: the store keeps the type's empty value.
int card_var_none(const char* name);
// Whether a card variable of that name holds data read from a card (its
// tracks, PAN, codes, PIN block): the store asks through its entry,
// installed at power-on, and never writes their values to a file. No trace
// shows their values either; one that names a card shows its number
// through pan_masked (utils/common/pan_mask.h).
bool card_data_var(std::string_view name);
