// Calls of the built-in script functions in "func:" attribute values, such as
// String.length($(name)) or Strlist.get('a;b;c', 1).
#pragma once

#include <cstdint>

struct tml_scope;

// Failure codes; they have no text in the error tables.
inline constexpr int32_t SCRIPT_ERR_VARIABLE = -34701;     // variable missing or of the wrong type
inline constexpr int32_t SCRIPT_ERR_SYNTAX = -34702;       // unknown function, bad or wrong kind of parameter
inline constexpr int32_t SCRIPT_ERR_PARAM_COUNT = -34703;  // wrong number of parameters
inline constexpr int32_t SCRIPT_ERR_NO_ROOM = -34704;      // the result does not fit the output
inline constexpr int32_t SCRIPT_ERR_MEMORY = -34705;       // memory failure while copying a parameter
inline constexpr int32_t SCRIPT_ERR_OPERATION = -34706;    // a list operation, digest or encoding failed

// Runs one call, with variables read from `scope` (then the system scope),
// and writes its result text into out_str. Returns the text's length plus 1
// or a negative code: one of the above, or -1 for data of a digest that is
// not Base64.
int script_cmd_line(const char* script, char* out_str, int out_size, tml_scope* scope);
