// Initial values of expression names, read from the variable store.
#pragma once

#include <string_view>

struct tml_scope;

// The variable `name` of `scope` (then the system scope) as text in its own
// formatter, at most 15 characters, read as a decimal integer. 0 for a
// missing or unreadable variable, for a null scope and for the result name.
double exp_store_value(tml_scope* scope, std::string_view name);
