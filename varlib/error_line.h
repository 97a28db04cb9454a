// The detailed error line of VarlibErrPrepare.
#pragma once

#include <string>

#include "varlib/varlib_types.h"

// "(code) text\n", then the variable, formatter, data and type parts and the
// cast, ended by "."; at most 250 characters: the first part that does not
// fit ends the line.
std::string varlib_err_line(int code, const char* name, const char* fmt, const void* data,
                            tml_variable_type type, tml_variable_type cast_type);
