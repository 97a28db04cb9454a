// The table of built-in variables, in registration order.
#include <array>

#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/common_globals.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "varlib/builtin_ops.h"
#include "varlib/builtin_vars.h"

namespace {

// The browser's own version.
constexpr const char* kBrowserVersion = "3.1.5.0";

// Tests the live capability word and reduces the result to 1 or 0, so the answer follows changes
// made during the run.
int has_capability(uint32_t bit) {
  return (terminal_info.capabilities & bit) != 0 ? 1 : 0;
}
// The bit tested here is the one printer_status_read clears when the printer cannot be queried.
int has_printer() {
  return has_capability(HW_PRINTER);
}
// Judged by the key map, not by a capability bit as the other has_ checks are.
int has_keypad() {
  return terminal_info.keymap != kmapNONE ? 1 : 0;
}
int has_touchscreen() {
  return has_capability(HW_TOUCHSCREEN);
}
int has_imager() {
  return has_capability(HW_IMAGER);
}
int has_fingerprint() {
  return has_capability(HW_FINGERPRINT);
}
int has_rfid() {
  return has_capability(HW_RFID);
}

// The value pointer carries no type, and fixed_read passes it on unconverted. What it points at
// must therefore already have the in-memory form of `type`: an int32_t for TML_VAR_INT,
// NUL-terminated characters for TML_VAR_STRING.
constexpr tml_special_var builtin(const char* name, tml_variable_type type, const tml_var_op* ops,
                                  const void* value = nullptr) {
  return {name, type, value, nullptr, ops, false};
}

// The type is fixed to string because capability_read answers "yes" or "no". `value` stays null,
// since the answer comes from calling `present`.
constexpr tml_special_var capability(const char* name, int (*present)()) {
  return {name, TML_VAR_STRING, nullptr, present, &builtin_capability_ops, false};
}

// Keep the count equal to the number of entries. Too many do not compile, but too few leave
// entries at the end with a null name, which var_find_special would then compare with. The entries
// hold only addresses of the operation tables, so this array can be constant-initialised although
// some of those tables, such as builtin_sync_day_ops, are filled at start-up.
constinit const std::array<tml_special_var, 28> kBuiltins = {{
    builtin("terminal.itid", TML_VAR_STRING, &builtin_itid_ops),
    builtin("cvbr.unique_id", TML_VAR_INT, &builtin_unique_id_ops),
    builtin("terminal.datetime", TML_VAR_DATE, &builtin_datetime_ops),
    builtin("terminal.os", TML_VAR_STRING, &builtin_os_ops),
    builtin("cvbr.appversion", TML_VAR_STRING, &builtin_appversion_ops),
    builtin("terminal.part_number", TML_VAR_STRING, &builtin_part_number_ops),
    builtin("terminal.serial_number", TML_VAR_STRING, &builtin_serial_number_ops),
    builtin("terminal.model", TML_VAR_STRING, &builtin_model_ops),
    builtin("terminal.printer.status", TML_VAR_STRING, &builtin_printer_status_ops),
    builtin("cvbr.version", TML_VAR_STRING, &builtin_fixed_ops, kBrowserVersion),
    builtin("terminal.display.width", TML_VAR_INT, &builtin_fixed_ops, &g_HmiDisplayResolutionX),
    builtin("terminal.display.height", TML_VAR_INT, &builtin_fixed_ops, &g_HmiDisplayResolutionY),
    builtin("terminal.display.colors", TML_VAR_INT, &builtin_fixed_ops, &g_HmiDispColors),
    capability("terminal.has_printer", has_printer),
    capability("terminal.has_keypad", has_keypad),
    capability("terminal.has_touchscreen", has_touchscreen),
    capability("terminal.has_imager", has_imager),
    capability("terminal.has_fingerprint", has_fingerprint),
    capability("terminal.has_rfid", has_rfid),
    builtin("cvbr.offline.size", TML_VAR_INT, &builtin_fixed_ops, &offline_storage_size),
    builtin("cvbr.connection.state", TML_VAR_STRING, &builtin_connection_state_ops),
    builtin("cvgw.ip.resolved", TML_VAR_STRING, &builtin_cvgw_ip_ops),
    builtin("ip.local_addr", TML_VAR_STRING, &builtin_local_ip_ops),
    builtin("cvbr.beep", TML_VAR_STRING, &builtin_beep_ops),
    builtin("payment.trans_type", TML_VAR_STRING, &builtin_trans_type_ops),
    builtin("cvbr.sync.day", TML_VAR_STRING, &builtin_sync_day_ops),
    builtin("cvbr.sync.time", TML_VAR_DATE, &builtin_sync_time_ops),
    builtin("cvbr.sync.repeat", TML_VAR_INT, &builtin_sync_repeat_ops),
}};

}  // namespace

// A view of the static array, not a copy: var_init_specials registers the address of each entry,
// and those addresses have to stay valid for the whole run.
std::span<const tml_special_var> varlib_builtin_table() {
  return kBuiltins;
}
