// The engine's reads and writes of variables, as text or integer, with the
// store's failure code when the variable cannot be read or written.
#pragma once

#include <cstdint>
#include <string>

#include "utils/common/result.h"

struct tml_scope;

// The value of `name` (scope, then the system scope) as text; a variable
// without value reads as the empty text.
zuk::Result<std::string> cvbr_var_text(tml_scope* scope, const char* name);
// The same cast to an integer.
zuk::Result<int32_t> cvbr_var_int(tml_scope* scope, const char* name);
// Writes a text or an integer, converted to the variable's own type.
int cvbr_var_set_text(tml_scope* scope, const char* name, const char* value);
int cvbr_var_set_int(tml_scope* scope, const char* name, int32_t value);
