// Evaluation of "exp:" attribute values: an arithmetic expression over
// numbers, the variables of a scope and mathematical functions, yielding
// decimal integer text.
#pragma once

#include <cstdint>

struct tml_scope;

// Any failure of an evaluation. The code has no text in the error tables.
inline constexpr int32_t EXP_ERR_EVALUATION = -34803;

// Evaluates `expr` with names read from `scope` (then the system scope) and
// writes the result, truncated toward zero, as "%d" text into out_str.
// Returns the text's length plus 1, or EXP_ERR_EVALUATION for a syntax
// error, a diagnosed error (division by zero, a full stack or table, an
// unknown function or a wrong argument count), a result that is not a finite
// 32-bit integer, or an out_size not larger than the expression's length
// plus 15. out_str is left alone on failure.
int exp_cmd_line(const char* expr, char* out_str, int out_size, tml_scope* scope);

// Resets the module's evaluator (stacks and symbol table) and evaluates
// `text` with it; 0 on success, non-zero otherwise. The symbols it leaves are
// those of exp_evaluator().
int evaluateExpression(const char* text);
