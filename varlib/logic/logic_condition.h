// Comparing the two operands of a condition.
#pragma once

#include "varlib/logic/compiled_logic.h"

// 1 when the comparison holds, 0 when not, or a negative code: -33115 when
// an operand cannot be resolved, -33133 for two constants of which neither
// is a string, -33132 for two variables of different types, the code of a
// constant that does not convert to its variable's type (reported).
int varlib_run_condition(const binary_op_data& bop, tml_scope* scope);
