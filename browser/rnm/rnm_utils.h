// The renderer's small shared routines.
#pragma once

#include <cstdint>
#include <list>

// The layout's length rule: 0xFFFF (not set) gives `auto_len`; bits 15-14
// 01 a percentage (low 14 bits) of `block`; anything else the value itself as
// a signed pixel count.
int16_t calculate_length_value(int16_t block, int16_t auto_len, uint16_t value);

// Shrinks the margins and paddings around content to fit `room`; the left
// side keeps the most: the left margin, then the left padding, then the
// right padding. The caller decides when they do not fit.
void fit_sides(int room, int& ml, int& pl, int& pr, int& mr);

// A length of 100 % in that encoding.
inline constexpr uint16_t kFullWidth = 0x4000 | 100;

// Copies the zero-terminated text at `buf` into a new std::malloc allocation
// in *out_pnt; returns the bytes consumed (length + terminator). An empty text
// allocates nothing and leaves *out_pnt as it was. -32901 when out of memory.
int buf_strdup(char** out_pnt, const char* buf);

// Appends all of `from` to the end of `to` in order; `from` is left empty.
template <typename T>
void list_merge(std::list<T>& from, std::list<T>& to) {
  to.splice(to.end(), from);
}
