// The table of built-in variables, in registration order.
#include "varlib/builtin_vars.h"

std::span<const tml_special_var> varlib_builtin_table() { return {}; }
