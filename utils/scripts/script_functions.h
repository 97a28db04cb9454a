// The table of script functions, searched in its order.
#pragma once

#include <span>
#include <string_view>

#include "utils/scripts/script_param.h"

struct tml_scope;

// Writes the result text into `out`; its length plus 1, or a negative code.
using script_callback = int (*)(std::span<const script_param> params, tml_scope* scope, std::span<char> out);

struct script_func {
  std::string_view name;
  script_callback callback;
};

// The 14 functions in their search order.
std::span<const script_func> script_functions();
