/*
 * Answers from the capability bits of terminal_info. The printer's disabled flag is kept apart
 * from that record, so disabling the printer leaves the bits as they were, and the registered
 * reset clears the flag.
 */
#include "platforms/terminal/terminfo/terminal_caps.h"

#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/module_state.h"

namespace {

struct printer_state {
  bool disabled = false;
  void reset() { *this = printer_state{}; }
};

printer_state& printer_glob() {
  static printer_state s;
  return s;
}

const zuk::StateReset reset_printer_state{"terminal_caps", [] { printer_glob().reset(); }};

}  // namespace

int terminal_has_printer() {
  return (terminal_info.capabilities & HW_PRINTER) != 0 && !printer_glob().disabled ? 1 : 0;
}

void terminal_printer_disable() { printer_glob().disabled = true; }

int terminal_has_touchscreen() { return (terminal_info.capabilities & HW_TOUCHSCREEN) != 0 ? 1 : 0; }
