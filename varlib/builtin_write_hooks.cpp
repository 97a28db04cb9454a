// Built-ins that keep their value like any variable of their type, but whose
// write does something first: guard the terminal's identity, normalise the
// transaction type, or pass the synchronisation schedule on.
#include <cctype>
#include <cstring>

#include "browser/cvbr/scheduler.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/builtin_ops.h"
#include "varlib/datetime.h"
#include "varlib/var_peek.h"
#include "varlib/varlib.h"

namespace {

using write_fn = int (*)(tml_var*, ValueBuffer&, int);

tml_var_op with_write(const tml_var_op& base, write_fn write) {
  tml_var_op ops = base;
  ops.var_write = write;
  return ops;
}

// terminal.itid: stored posts carry the terminal's identity, so while any
// are stored on a terminal with a password, the identity stays. The write
// still counts as done, so a page setting it does not fail.
int itid_write(tml_var* var, ValueBuffer& value, int add) {
  const auto password = varlib_peek_string(system_scope, "terminal.password");
  if (password && !password->empty()) {
    const auto* current = static_cast<const char*>(var->current());
    if (current != nullptr && std::strcmp(current, static_cast<const char*>(value.get())) != 0) {
      const auto offline = varlib_peek_int(system_scope, "cvbr.offline.size");
      if (offline && *offline != 0) {
        tracelog_post(1, trace_module_list::VARLIB, "%s", cvbr_strerror(VARLIB_ERR_ITID));
        return VAR_WRITE_NOTHING_TAKEN;
      }
    }
  }
  return ops_string.var_write(var, value, add);
}

int trans_type_write(tml_var* var, ValueBuffer& value, int add) {
  for (char* c = static_cast<char*>(value.get()); *c != '\0'; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return ops_string.var_write(var, value, add);
}

// The schedule follows every write, also an unchanged one or a declaration;
// the scheduler's answer does not matter to the variable.
int sync_day_write(tml_var* var, ValueBuffer& value, int add) {
  (void)schdl_set_days(SERV_SYNC_SCHDL, static_cast<const char*>(value.get()));
  return ops_string.var_write(var, value, add);
}

int sync_time_write(tml_var* var, ValueBuffer& value, int add) {
  const auto* time = static_cast<const tml_datetime*>(value.get());
  // A date the variable refuses must not reach the schedule either.
  if (const int rc = ValidateDatetime(time); rc < 0) return rc;
  (void)schdl_set_time(SERV_SYNC_SCHDL, time);
  return ops_date.var_write(var, value, add);
}

int sync_repeat_write(tml_var* var, ValueBuffer& value, int add) {
  (void)schdl_set_repeat(SERV_SYNC_SCHDL, static_cast<uint32_t>(*static_cast<const int32_t*>(value.get())));
  return ops_int.var_write(var, value, add);
}

}  // namespace

// Built from the type tables, which are constant-initialised and so already
// complete when these are.
const tml_var_op builtin_itid_ops = with_write(ops_string, itid_write);
const tml_var_op builtin_trans_type_ops = with_write(ops_string, trans_type_write);
const tml_var_op builtin_sync_day_ops = with_write(ops_string, sync_day_write);
const tml_var_op builtin_sync_time_ops = with_write(ops_date, sync_time_write);
const tml_var_op builtin_sync_repeat_ops = with_write(ops_int, sync_repeat_write);
