// Printer wrappers over the platform's printer channel.
#pragma once

#include <cstdint>

// Prints one line of text; 0 or a negative code (-34661 "Printer is not
// avialable" while no printer channel is open).
int HmiPrinterPrint(const char* prtdata);

// 0 and the printer's status (0 ready, 1 paper low, 2 paper absent, 3
// unknown), or -34661 when the printer cannot be asked.
int HmiPrinterGetStatus(uint16_t* status);
