// Read-only built-ins: values that the platform, the display, the connection
// or the terminal's model description hold. Writing them takes nothing.
#include <array>
#include <cstdint>

#include "network/media/net_connection.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminfo.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/module_state.h"
#include "varlib/builtin_ops.h"
#include "varlib/builtin_vars.h"

// The built-ins' shared memory for a run: the clock reading last handed out, the unique-id counter
// with its saved marks, and the terminal texts. Reads hand out pointers into it rather than
// copies, so a later read or a reset can change what an earlier pointer shows.
builtin_state_t builtin_state;

namespace {

const zuk::StateReset reset_builtins{"varlib_builtins", [] { varlib_builtins_reset(); }};

}  // namespace

// Also the write of cvbr.unique_id, so assigning to the counter leaves it where it was. The result
// tells the caller that the buffer is still its own.
int builtin_take_nothing(tml_var*, ValueBuffer&, int) {
  return VAR_WRITE_NOTHING_TAKEN;
}
int builtin_no_step(tml_var*) {
  return 0;
}
// The result is a size in bytes, as the 4 of unique_id_save is: these variables put no value bytes
// in a file.
int builtin_no_encoding(tml_var*, std::span<uint8_t>) {
  return 0;
}
int builtin_no_load(tml_var*, std::span<const uint8_t>) {
  return 0;
}

namespace {

constexpr const char* kUnknown = "unknown";

// Hands out the table's pointer itself. For terminal.display.width that is the address of the
// display's global, so a read follows the global without a new registration.
int fixed_read(tml_var* var, const void** value) {
  *value = var->special->value;
  return 0;
}

// Asked at every read, not remembered: terminal.has_printer turns to "no" once printer_status_read
// has cleared the printer's bit.
int capability_read(tml_var* var, const void** value) {
  *value = var->special->capability() != 0 ? "yes" : "no";
  return 0;
}

// Terminal information, in the order of builtin_state_t::terminal_texts.
struct terminal_text {
  // The length passed counts the closing NUL: 33 for the model, of which 32 characters are kept.
  int (*fetch)(char* buf, int len);
  std::size_t length;  // characters kept
  bool only_negative_fails;
};
constexpr std::array<terminal_text, 5> kTerminalTexts = {{
    {TermInfoGetOSVersion, 8, false},
    {TermInfoGetAppName, 12, false},
    {TermInfoGetPartNumber, 16, false},
    {TermInfoGetSerialNumber, 20, false},
    {TermInfoGetTerminalModel, 32, true},
}};

// Asked once: the terminal's identity does not change while it runs.
template <std::size_t I>
int terminal_text_read(tml_var*, const void** value) {
  // An empty optional means not asked yet. A failure is remembered too, as "unknown", so the fetch
  // is not tried again until the state is reset.
  std::optional<std::string>& text = builtin_state.terminal_texts[I];
  if (!text) {
    constexpr terminal_text kText = kTerminalTexts[I];
    // Zero-filled and one longer than the text, so a fetch that writes all its characters but no
    // NUL still leaves a terminated string.
    std::array<char, kText.length + 1> buf{};
    const int rc = kText.fetch(buf.data(), static_cast<int>(buf.size()));
    // A result of 5 counts as success for the model, but as a failure for the other four.
    const bool failed = kText.only_negative_fails ? rc < 0 : rc != 0;
    text = failed ? kUnknown : buf.data();
  }
  *value = text->c_str();
  return 0;
}

int printer_status_read(tml_var*, const void** value) {
  uint16_t status = 0;
  if (HmiPrinterGetStatus(&status) != 0) {
    // A printer that cannot be asked is taken as absent from now on.
    terminal_info.capabilities &= ~HW_PRINTER;
    *value = "n/a";
    return 0;
  }
  switch (status) {
    case 0:
      *value = "ok";
      break;
    case 1:
      *value = "low";
      break;
    case 2:
      *value = "abscent";
      break;
    // Here the printer did answer, so unlike the failed query above, its capability bit stays set.
    default:
      *value = "n/a";
      break;
  }
  return 0;
}

// The getter is a template argument because a table entry is a plain function without room for a
// parameter. Nothing is kept, so each read asks the connection again.
template <const char* (*Get)()>
int connection_text_read(tml_var*, const void** value) {
  *value = Get();
  return 0;
}

}  // namespace

constinit const tml_var_op builtin_fixed_ops = builtin_no_value_ops(fixed_read);
constinit const tml_var_op builtin_capability_ops = builtin_no_value_ops(capability_read);
constinit const tml_var_op builtin_os_ops = builtin_no_value_ops(terminal_text_read<0>);
constinit const tml_var_op builtin_appversion_ops = builtin_no_value_ops(terminal_text_read<1>);
constinit const tml_var_op builtin_part_number_ops = builtin_no_value_ops(terminal_text_read<2>);
constinit const tml_var_op builtin_serial_number_ops = builtin_no_value_ops(terminal_text_read<3>);
constinit const tml_var_op builtin_model_ops = builtin_no_value_ops(terminal_text_read<4>);
constinit const tml_var_op builtin_printer_status_ops = builtin_no_value_ops(printer_status_read);
constinit const tml_var_op builtin_cvgw_ip_ops = builtin_no_value_ops(connection_text_read<net_get_cvgw_ip>);
constinit const tml_var_op builtin_local_ip_ops =
    builtin_no_value_ops(connection_text_read<net_get_local_ip>);

void varlib_builtins_reset() {
  builtin_state.reset();
}
