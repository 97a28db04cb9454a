// The functions an expression may call, by name.
#pragma once

#include <optional>
#include <span>
#include <string_view>

// A handler checks its argument count: nullopt for a wrong count.
using ExpFunctionHandler = std::optional<double> (*)(std::span<const double> args);

struct ExpFunction {
  std::string_view name;
  ExpFunctionHandler handler;
};

// The function of that name, or null.
const ExpFunction* exp_find_function(std::string_view name);
