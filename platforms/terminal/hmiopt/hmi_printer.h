// Printer wrappers over the platform's printer channel "DEFAULT".
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/prn.h"

// The open printer's handle; 0 when closed.
extern uint32_t g_hHmiPrinter;

// Platform printer results in this layer's codes: 0; -4868 -34664; -22
// -34661; -4880 -34663; -12 -34662; any other -34660.
int ConvertPrinterRc(int rc);

int HmiPrinterOpen();
int HmiPrinterClose();
int HmiPrinterFinalize();
int HmiPrinterPrint(const char* prtdata);
int HmiPrinterPrintWait(const char* prtdata);
// `nb` raster lines of paper (one dot high each).
int HmiPrinterLineFeed(uint8_t nb);
int HmiPrinterLineFeedWait(uint8_t nb);
// `lines` empty text lines of the printer's standard font, spacing
// included: the paper a feed key advances, which a person can see.
int HmiPrinterTextFeed(uint8_t lines);
int HmiPrinterTextFeedWait(uint8_t lines);
// `flag`'s low two bits become the platform's alignment (1 -> 0, 2 -> 2,
// 3 -> 1); its size bits 8, 16 and 32 pass, the rest is dropped.
int HmiPrinterPrintImageWait(const uint8_t* buf, uint32_t height, uint32_t width, int32_t startPosition,
                             uint32_t flag);
// 0 and the status (0 ready, 1 paper low, 2 paper absent, 3 unknown), or
// -34661 when the printer cannot be asked.
int HmiPrinterGetStatus(uint16_t* status);

namespace zuk::terminal {

// The printer calls the wrappers make; tests stand in for a printer the
// simulation does not have.
struct PrinterPlatform {
  int16_t (*open)(const char* channelName, uint32_t* handle, uint8_t type);
  int16_t (*close)(uint32_t handle);
  int16_t (*print)(uint32_t handle, const char* str);
  int16_t (*print_wait)(uint32_t handle, const char* str);
  int16_t (*linefeed)(uint32_t handle, uint8_t count);
  int16_t (*linefeed_wait)(uint32_t handle, uint8_t count);
  int16_t (*image_print_wait)(uint32_t handle, const uint8_t* image, uint32_t height, uint32_t width,
                              int32_t startPosition, uint32_t flag);
  int16_t (*control)(const char* channelName, prnControlReq_t* req, prnControlRes_t* res);
};
// Installs `calls` (null: the platform's) and returns the previous ones.
const PrinterPlatform* printer_platform_set(const PrinterPlatform* calls);

}  // namespace zuk::terminal
