// The Luhn check digit of card numbers.
#pragma once

// The check digit (0..9) that completes the first `len` characters of `str`
// (stopping early at its end); characters other than digits are skipped.
int calculate_luhn(const char* str, int len);
