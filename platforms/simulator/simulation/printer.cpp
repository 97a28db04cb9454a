// The printer channels as on a model without a printer: nothing opens, so no
// handle is valid and status requests find no printer.
#include "platforms/simulator/simulation/api/prn.h"

std::int16_t prnOpen(const char*, std::uint32_t*, std::uint8_t) { return ERR_UNKNOWN_PERIPHERAL; }
std::int16_t prnClose(std::uint32_t) { return ERR_INVALID_HANDLE; }
std::int16_t prnPrint(std::uint32_t, const char*) { return ERR_INVALID_HANDLE; }
std::int16_t prnPrintWait(std::uint32_t, const char*) { return ERR_INVALID_HANDLE; }
std::int16_t prnLinefeed(std::uint32_t, std::uint8_t) { return ERR_INVALID_HANDLE; }
std::int16_t prnLinefeedWait(std::uint32_t, std::uint8_t) { return ERR_INVALID_HANDLE; }
std::int16_t prnImagePrint(std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint32_t, std::int32_t,
                           std::uint32_t) {
  return ERR_INVALID_HANDLE;
}
std::int16_t prnImagePrintWait(std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint32_t, std::int32_t,
                               std::uint32_t) {
  return ERR_INVALID_HANDLE;
}
std::int16_t prnControl(const char*, prnControlReq_t*, prnControlRes_t*) { return PRN_ERR_NO_PRINTER; }
