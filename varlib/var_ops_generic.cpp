// The steps every type shares: value and undo copy.
#include <cstdlib>
#include <cstring>

#include "utils/tracelog/tracelog.h"
#include "varlib/var_ops.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

// calloc may answer a zero size with null, which callers take for failed memory, so at least one
// byte is requested.
ValueBuffer var_alloc(std::size_t size) { return ValueBuffer(std::calloc(1, size == 0 ? 1 : size)); }

ValueBuffer var_make_opaque(std::span<const uint8_t> bytes) {
  ValueBuffer buf = var_alloc(TML_OPAQUE_HEAD + bytes.size());
  if (!buf) return buf;
  auto* op = static_cast<tml_opaque*>(buf.get());
  op->length = static_cast<uint16_t>(bytes.size());
  // The bytes sit in the same block right behind the head, so freeing the buffer releases both.
  op->bytes = bytes.empty() ? nullptr : static_cast<uint8_t*>(buf.get()) + TML_OPAQUE_HEAD;
  if (!bytes.empty()) std::memcpy(op->bytes, bytes.data(), bytes.size());
  return buf;
}

int var_generic_read(tml_var* var, const void** value) {
  *value = var->current();
  return 0;
}

int var_generic_write(tml_var* var, ValueBuffer& value, bool changed) {
  // Only the first write after an undo point keeps the old value. Starting at 5, writing 7 and
  // then 9 leaves 9 current and 5 as the undo copy; the 7 is freed.
  if (!var->prev_value)
    var->prev_value = std::move(var->value);
  else
    var->value.reset();
  var->value = std::move(value);
  if (changed && var->scope != nullptr) {
    var->scope->modified = true;
    if (var->var_class() != VAR_CLASS_VOLATILE) {
      var->scope->need_sync = true;
      TRACE(VARLIB, "Modified nonvltl var service:%s var=%s", varlib_scope_trace_name(var->scope),
            var->name.c_str());
    }
  }
  return 0;
}

int var_generic_backup(tml_var* var) {
  // A variable already at its undo point (value null) keeps it: a second
  // backup without a write in between must not drop the only copy.
  if (var->value) var->prev_value = std::move(var->value);
  return 0;
}

int var_generic_undo(tml_var* var) {
  // The move leaves prev_value null, so a second undo changes nothing.
  if (var->prev_value) var->value = std::move(var->prev_value);
  return 0;
}

int var_generic_commit(tml_var* var) {
  if (!var->prev_value) return 0;
  // After a backup without a write, the undo copy is the only value; it moves back here, since
  // dropping it would lose the variable's content.
  if (!var->value)
    var->value = std::move(var->prev_value);
  else
    var->prev_value.reset();
  return 0;
}

int var_generic_free(tml_var* var) {
  var->value.reset();
  var->prev_value.reset();
  return 0;
}
