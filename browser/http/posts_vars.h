// The system variables the posts read and write, straight from the store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The variable's value as text into `out` (terminated, cut to fit); false
// when it cannot be read.
bool posts_read_text(const char* name, std::span<char> out);
// The variable's value as an integer (a text is converted); nothing when it
// cannot be read.
std::optional<int32_t> posts_read_int(const char* name);
// Writes an integer or a text, converted to the variable's type.
bool posts_write_int(const char* name, int32_t value);
bool posts_write_text(const char* name, const char* value);
