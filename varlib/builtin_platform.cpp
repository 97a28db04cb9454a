// Built-ins whose reads and writes reach the clock, the connection or the
// sound, and keep nothing in the store.
#include "network/media/net_connection.h"
#include "peripherals/audio/audio.h"
#include "varlib/builtin_ops.h"
#include "varlib/datetime.h"
#include "varlib/varlib_errors.h"

namespace {

// terminal.datetime: the clock; writes are accepted and ignored.
int datetime_read(tml_var*, const void** value) {
  if (const int rc = VarlibGetCurrentDatetime(&builtin_state.now); rc < 0) return rc;
  *value = &builtin_state.now;
  return 0;
}

// cvbr.connection.state: a write asks the connection for that state.
int connection_state_read(tml_var*, const void** value) {
  *value = net_connection_state_read();
  return 0;
}

int connection_state_write(tml_var*, ValueBuffer& value, int add) {
  // A declaration only names the variable; it changes no connection.
  if (add == 0 && net_connection_state_write(static_cast<const char*>(value.get())) != 0)
    return VARLIB_ERR_CONNECTION_STATE;
  return VAR_WRITE_NOTHING_TAKEN;
}

// cvbr.beep: a write plays the beep it names; there is nothing to read.
int beep_read(tml_var*, const void**) {
  return VARLIB_ERR_NOT_PERMITTED;
}

int beep_write(tml_var*, ValueBuffer& value, int) {
  const auto* text = static_cast<const char*>(value.get());
  if (text != nullptr && text[0] != '\0') audio_beep(text);
  return VAR_WRITE_NOTHING_TAKEN;
}

}  // namespace

constinit const tml_var_op builtin_datetime_ops = builtin_no_value_ops(datetime_read);
constinit const tml_var_op builtin_connection_state_ops =
    builtin_no_value_ops(connection_state_read, connection_state_write);
constinit const tml_var_op builtin_beep_ops = builtin_no_value_ops(beep_read, beep_write);
