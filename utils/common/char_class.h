// Character classes of the C locale, whatever locale the process runs in:
// markup, masks and expressions are read the same way on every terminal.
#pragma once

namespace zuk {

// '0' to '9'.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace zuk
