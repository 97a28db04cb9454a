// Printer wrappers over the platform's printer channel.
#pragma once

#include <cstdint>

// Prints one line of text; 0 or a negative code (-34661 "Printer is not
// avialable" while no printer channel is open).
int HmiPrinterPrint(const char* prtdata);

// 0 and the printer's status (0 ready, 1 paper low, 2 paper absent, 3
// unknown), or -34661 when the printer cannot be asked.
int HmiPrinterGetStatus(uint16_t* status);

// Sets what HmiPrinterGetStatus answers while no printer channel exists:
// `result` (0, or the failure code) and, with 0, the status. It starts as
// -34661, the printer cannot be asked.
void hmi_printer_status_set(int result, uint16_t status);
