#include "platforms/terminal/hmiopt/hmi_printer.h"

#include "utils/common/pw_error_codes.h"

// No printer channel is ever opened yet, so the printer cannot be reached.

int HmiPrinterPrint(const char*) {
  return HMI_ERR_PRINTER_NOT_AVAILABLE;
}

int HmiPrinterGetStatus(uint16_t*) {
  return HMI_ERR_PRINTER_NOT_AVAILABLE;
}
