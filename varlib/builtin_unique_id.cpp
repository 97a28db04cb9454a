// cvbr.unique_id: a counter that hands out a new number at every read and is
// saved with its scope. Saves are rare, so a load starts 250 above the value
// saved last: numbers handed out after that save and lost with the power are
// never handed out again. Past 250 reads without a save, reads fail. The
// saved value is the one on the disk: a load's counter, and a save whose
// write fails, count for nothing until a write lands, so that no number
// handed out lies beyond what the next load skips.
//
// Whatever class its declaration gives it, the counter is stored in the
// scope's persistent file alone (scope_file.cpp), so that storing it writes
// no volatile or transaction-data value. Files written before may hold it in
// another class's file as well: a load takes the highest value stored.
#include <algorithm>
#include <cstring>

#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/builtin_ops.h"
#include "varlib/builtin_vars.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

namespace {

// Reads after a save from which the scope asks to be saved again, and after
// which reads fail.
constexpr uint32_t kSaveSoon = 200;
constexpr uint32_t kGap = 250;

void mark_for_saving(tml_scope* scope) {
  if (scope == nullptr) return;
  scope->modified = true;
  scope->need_sync = true;
  scope->counter_due = true;
}

// A value stored or loaded in this run.
void note_stored(uint32_t value) {
  builtin_state_t& st = builtin_state;
  if (!st.unique_id_known || value > st.unique_id_top) st.unique_id_top = value;
  st.unique_id_known = true;
}

int unique_id_read(tml_var* var, const void** value) {
  builtin_state_t& st = builtin_state;
  ++st.unique_id;
  // The same 32 bits, seen as the variable's signed integer.
  *value = &st.unique_id;
  const uint64_t n = st.unique_id;
  const uint64_t saved = st.unique_id_saved;
  if (n < saved + kSaveSoon) return 0;
  if (n > saved + kGap) return VARLIB_ERR_UNIQUE_ID;
  tml_scope* scope = var->scope != nullptr ? var->scope : system_scope;
  TRACE(VARLIB, "Modified Scope %s var=%s", varlib_scope_trace_name(scope), var->name.c_str());
  mark_for_saving(scope);
  return 0;
}

// Only into the file's image: the value counts as saved once the write has
// landed (builtin_unique_id_written).
int unique_id_save(tml_var*, std::span<uint8_t> out) {
  if (out.data() != nullptr) {
    if (out.size() < 4) return VARLIB_ERR_FILE_WRITE;
    zuk::le::write32(out, 0, builtin_state.unique_id);
    builtin_state.unique_id_written = builtin_state.unique_id;
  }
  return 4;
}

int unique_id_load(tml_var* var, std::span<const uint8_t> in) {
  if (in.size() < 4) return VARLIB_ERR_FILE_READ;
  builtin_state_t& st = builtin_state;
  const uint32_t stored = zuk::le::read32(in);
  // A value this run stored or loaded already lies behind the counter: a
  // store opened again within a run goes on where it was. A higher one, of
  // an earlier run, moves the counter past the ids handed out after it.
  if (st.unique_id_known && stored <= st.unique_id_top) return 4;
  note_stored(stored);
  st.unique_id = std::max(st.unique_id, stored + kGap);
  // The disk holds `stored` until the counter is written again: a number
  // handed out before that would come again after a power loss.
  st.unique_id_saved = stored;
  mark_for_saving(var->scope);
  return 4;
}

}  // namespace

constinit const tml_var_op builtin_unique_id_ops{unique_id_read,  builtin_take_nothing, builtin_no_step,
                                                 builtin_no_step, builtin_no_step,      unique_id_save,
                                                 unique_id_load,  var_generic_free};

void builtin_unique_id_written(bool landed) {
  builtin_state_t& st = builtin_state;
  if (!st.unique_id_written) return;
  if (landed) {
    st.unique_id_saved = *st.unique_id_written;
    note_stored(*st.unique_id_written);
  }
  st.unique_id_written.reset();
}

void VarlibUniqueIdReset() {
  mark_for_saving(system_scope);
}
