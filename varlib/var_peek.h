// The store's own look-ups of settings kept in variables. A setting that is
// missing or of another type is no error here, so nothing is reported then.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "varlib/varlib_types.h"

// The value when the variable (scope, then SYST) exists with that type and
// holds a readable value; nothing otherwise. A text stays valid until the
// variable's next write, undo or release.
std::optional<int32_t> varlib_peek_int(tml_scope* scope, const char* name);
std::optional<std::string_view> varlib_peek_string(tml_scope* scope, const char* name);
