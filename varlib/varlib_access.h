// Typed access to variables for C++ callers, over VarlibRead, VarlibWrite
// and VarlibCast. A variable of another type gives -33103; one without a
// value reads as 0 or the empty text.
#pragma once

#include <cstdint>
#include <string_view>

#include "utils/common/result.h"
#include "varlib/varlib_types.h"

zuk::Result<int32_t> VarlibReadInt(tml_scope* scope, const char* name);
// The text stays valid until the variable's next write, undo or release.
zuk::Result<std::string_view> VarlibReadString(tml_scope* scope, const char* name);
int VarlibWriteInt(tml_scope* scope, const char* name, int32_t value);
int VarlibWriteString(tml_scope* scope, const char* name, const char* value);
