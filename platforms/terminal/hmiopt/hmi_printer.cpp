#include "platforms/terminal/hmiopt/hmi_printer.h"

#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

// No printer channel is ever opened yet, so the printer cannot be reached.

int HmiPrinterPrint(const char*) {
  return HMI_ERR_PRINTER_NOT_AVAILABLE;
}

namespace {

// The answer of the status request (see hmi_printer_status_set).
struct PrinterStatus {
  int result = HMI_ERR_PRINTER_NOT_AVAILABLE;
  uint16_t value = 0;

  void reset() { *this = PrinterStatus{}; }
};

PrinterStatus printer_status;

const zuk::StateReset reset_hmi_printer{"hmi_printer", [] { printer_status.reset(); }};

}  // namespace

int HmiPrinterGetStatus(uint16_t* status) {
  if (printer_status.result == 0 && status != nullptr) *status = printer_status.value;
  return printer_status.result;
}

void hmi_printer_status_set(int result, uint16_t status) {
  printer_status.result = result;
  printer_status.value = status;
}
