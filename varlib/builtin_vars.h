// Built-in variables: names that, when declared or loaded, receive a table of
// their own, so that reading or writing them reaches the platform, the
// connection manager, the scheduler or a counter.
#pragma once

#include <span>

#include "varlib/var_ops.h"
#include "varlib/varlib_types.h"

struct tml_special_var {
  const char* name;
  // The declared type for which the built-in takes effect; a variable of any
  // other type keeps the table of its type.
  tml_variable_type type;
  // Fixed value that read-only built-ins hand out, or null.
  const void* value;
  // Capability built-ins: non-zero when the capability is present; or null.
  int (*capability)();
  const tml_var_op* special_ops;
  // When set, an existing variable keeps its own value on registration.
  bool dup;
};

// The built-ins in registration order (defined with their operations).
std::span<const tml_special_var> varlib_builtin_table();

// Gives a new or loaded variable its table: the built-in's when its name and
// type are those of a registered built-in, else the table of its type.
void var_init_op(tml_var* var);

// Registers a built-in; a variable of that name already in the system scope
// is bound to it (its own value dropped, unless dup, when the built-in has a
// fixed value).
void VarlibRegisterSpecial(const tml_special_var* special);

// Registers the table of built-ins once (while nothing is registered).
void var_init_specials();

// The registered built-in of that name, or null.
const tml_special_var* var_find_special(std::string_view name);

// Marks the system scope, which holds cvbr.unique_id, as modified and in
// need of saving, so that the next commit stores the counter.
void VarlibUniqueIdReset();

// Forgets what the built-ins keep through a run, as a power-on does: the
// unique-id counter and the terminal information read once.
void varlib_builtins_reset();
