// Default formatters of the variable types.
#pragma once

#include "varlib/varlib_types.h"

// "-0*" int, "c*" string, "" opaque (Base64), "YYYY/MM/DD" date; null for an
// invalid type.
const char* VarlibDefaultFormatter(tml_variable_type type);
