// Operation tables of the built-in variables (inside the store only).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "varlib/var_ops.h"
#include "varlib/varlib_types.h"

// What the built-ins keep through a run.
struct builtin_state_t {
  // cvbr.unique_id: the counter N and its value S on the disk.
  uint32_t unique_id = 0;
  uint32_t unique_id_saved = 0;
  // The value put in a file image being written; it becomes S once the
  // write lands.
  std::optional<uint32_t> unique_id_written;
  // The highest value stored or loaded in this run, once there is one.
  uint32_t unique_id_top = 0;
  bool unique_id_known = false;
  // terminal.os .. terminal.model, read from the platform once.
  std::array<std::optional<std::string>, 5> terminal_texts;
  // terminal.datetime: the record its read hands out.
  tml_datetime now{};

  void reset() { *this = builtin_state_t{}; }
};

extern builtin_state_t builtin_state;

// Read-only built-ins: read hands out the value, write takes nothing, and
// there is no undo copy and no file encoding.
extern const tml_var_op builtin_fixed_ops;       // the built-in's fixed value
extern const tml_var_op builtin_capability_ops;  // "yes" or "no" by the built-in's capability
extern const tml_var_op builtin_os_ops;          // terminal information, read once
extern const tml_var_op builtin_appversion_ops;
extern const tml_var_op builtin_part_number_ops;
extern const tml_var_op builtin_serial_number_ops;
extern const tml_var_op builtin_model_ops;
extern const tml_var_op builtin_printer_status_ops;
extern const tml_var_op builtin_cvgw_ip_ops;
extern const tml_var_op builtin_local_ip_ops;

// Built-ins that reach the platform or a counter.
extern const tml_var_op builtin_unique_id_ops;
extern const tml_var_op builtin_datetime_ops;
extern const tml_var_op builtin_connection_state_ops;
extern const tml_var_op builtin_beep_ops;

// Type tables whose write does something first.
extern const tml_var_op builtin_itid_ops;
extern const tml_var_op builtin_trans_type_ops;
extern const tml_var_op builtin_sync_day_ops;
extern const tml_var_op builtin_sync_time_ops;
extern const tml_var_op builtin_sync_repeat_ops;

// After a scope's files were written (`landed`) or not: the counter's value
// they hold counts as saved only in the first case.
void builtin_unique_id_written(bool landed);

// Slots shared by the built-ins that keep no value of their own.
int builtin_take_nothing(tml_var* var, ValueBuffer& value, int add);
int builtin_no_step(tml_var* var);
int builtin_no_encoding(tml_var* var, std::span<uint8_t> out);
int builtin_no_load(tml_var* var, std::span<const uint8_t> in);

// The table of a built-in that keeps no value of its own: `read` and
// `write`, no undo copy and no file encoding.
constexpr tml_var_op builtin_no_value_ops(int (*read)(tml_var*, const void**),
                                          int (*write)(tml_var*, ValueBuffer&, int) = builtin_take_nothing) {
  return {read,
          write,
          builtin_no_step,
          builtin_no_step,
          builtin_no_step,
          builtin_no_encoding,
          builtin_no_load,
          var_generic_free};
}
