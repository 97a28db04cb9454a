// Per-type variable operations: reading, writing, the undo copy, and the file
// encoding of values. Every variable carries one table; built-in variables
// carry tables of their own (builtin_vars.h).
#pragma once

#include <cstdint>
#include <span>

#include "varlib/varlib_types.h"

struct tml_var_op {
  // Hands out the value pointer (the store still owns it).
  int (*var_read)(tml_var* var, const void** value);
  // Offers a new value. add is 1 for the initial value of a declaration.
  // 0: the variable took the buffer (moved out of `value`); 3: it took
  // nothing and the caller keeps the buffer, the write still counting as
  // done; negative: error, nothing changed.
  int (*var_write)(tml_var* var, ValueBuffer& value, int add);
  int (*var_backup)(tml_var* var);  // the current value becomes the undo point
  int (*var_undo)(tml_var* var);    // back to the undo point
  int (*var_commit)(tml_var* var);  // drops the undo point
  // Size of the value's file encoding; with a non-null `out` (at least that
  // large) the encoding is also written.
  int (*var_save)(tml_var* var, std::span<uint8_t> out);
  // Takes the value from its file encoding; returns the bytes consumed.
  int (*var_load)(tml_var* var, std::span<const uint8_t> in);
  int (*var_free)(tml_var* var);    // frees the value and the undo copy
};

// Result of a write that took nothing.
inline constexpr int VAR_WRITE_NOTHING_TAKEN = 3;

// The tables of the four types.
extern const tml_var_op ops_int;
extern const tml_var_op ops_string;
extern const tml_var_op ops_opaque;
extern const tml_var_op ops_date;

// The table of a valid type.
const tml_var_op* var_type_ops(tml_variable_type type);

// Generic steps, shared by the type tables and by built-ins that replace
// only some slots.
int var_generic_read(tml_var* var, const void** value);
int var_generic_backup(tml_var* var);
int var_generic_undo(tml_var* var);
int var_generic_commit(tml_var* var);
int var_generic_free(tml_var* var);
// Installs the new value (keeping the old one as the undo copy when there is
// none yet); when `changed`, marks the scope modified and, unless the
// variable is volatile, in need of saving.
int var_generic_write(tml_var* var, ValueBuffer& value, bool changed);

// A zeroed value buffer of `size` bytes (null when memory fails).
ValueBuffer var_alloc(std::size_t size);
// An opaque value holding a copy of `bytes` (null when memory fails).
ValueBuffer var_make_opaque(std::span<const uint8_t> bytes);

// Size of the file encoding of a date.
inline constexpr int VAR_DATE_FILE_SIZE = 10;
