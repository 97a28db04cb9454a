// Appending an item to a ";"-separated list kept in a variable.
#pragma once

#include "varlib/varlib_types.h"

// Writes `list` + ";" + `item` into the variable (an empty list gives the
// item alone; two empty texts give ";"). The write's result; -33008 when
// memory fails; 0 without writing when either text is missing.
int sep_list_add_var(const char* list, const char* item, tml_scope* scope, const char* varname);
