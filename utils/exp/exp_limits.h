// Fixed capacities of the expression evaluator; exceeding one fails the
// evaluation with the diagnosis next to it.
#pragma once

#include <cstddef>

inline constexpr std::size_t EXP_SYMBOL_MAX = 32;    // "Symbol Table Full"
inline constexpr std::size_t EXP_ARG_STACK = 128;    // "Argument Stack Full"
inline constexpr std::size_t EXP_CHAR_STACK = 256;   // "Character Stack Overflow"
// Nested parentheses, calls, unary operators and right-hand sides; keeps the
// recursion of the parser within the thread's stack for any input the 32 KB
// result buffer can hold. A parenthesis costs four levels.
inline constexpr int EXP_NESTING_MAX = 1024;         // "Parser Stack Overflow"
