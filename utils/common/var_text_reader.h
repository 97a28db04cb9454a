// Reading a variable as text from below the variable store. The store
// installs the reader when it starts; until then nothing can be read and the
// callers fall back to their defaults.
#pragma once

#include <span>

// Where the variable is looked for.
enum class var_scope_ref {
  system,           // the system scope only
  current_service,  // the current service's scope, then beyond it
};

// Copies the text of variable `name` into `out`, terminated and cut to fit;
// false when there is no such scope or variable, or no value.
using var_text_reader_fn = bool (*)(var_scope_ref where, const char* name, std::span<char> out);

// Installs `fn` (nullptr removes it) and returns the previous one.
var_text_reader_fn common_set_var_text_reader(var_text_reader_fn fn);

// Reads through the installed reader; false when none is installed or it
// fails (`out` is then empty when it has room).
bool common_read_var_text(var_scope_ref where, const char* name, std::span<char> out);
