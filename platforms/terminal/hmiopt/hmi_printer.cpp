#include "platforms/terminal/hmiopt/hmi_printer.h"

#include "utils/common/pw_error_codes.h"

// No printer channel is ever opened yet, so the printer cannot be reached.

int HmiPrinterPrint(const char*) {
  return HMI_ERR_PRINTER_NOT_AVAILABLE;
}

namespace {

// The answer of the status request (see hmi_printer_status_set).
int status_result = HMI_ERR_PRINTER_NOT_AVAILABLE;
uint16_t status_value = 0;

}  // namespace

int HmiPrinterGetStatus(uint16_t* status) {
  if (status_result == 0 && status != nullptr) *status = status_value;
  return status_result;
}

void hmi_printer_status_set(int result, uint16_t status) {
  status_result = result;
  status_value = status;
}
