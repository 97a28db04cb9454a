// Whether a decimal text holds a signed 32-bit number.
#pragma once

// 1 when `long_str` is not exactly a signed 32-bit decimal number: characters
// follow the number, or it reaches past 2147483647 or -2147483648 (any text
// of those two values other than exactly "2147483647" and "-2147483648"
// counts as an overflow); else 0. A missing text gives 1.
int long_str_overflow(const char* long_str);
