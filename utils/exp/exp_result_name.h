// The symbol that receives an expression's value: exp_cmd_line evaluates
// "<name> = <expression>" and reads the symbol back.
#pragma once

#include <string_view>

inline constexpr std::string_view EXP_RESULT_NAME = "res12042011";
