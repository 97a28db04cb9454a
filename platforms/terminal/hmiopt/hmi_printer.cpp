/*
 * Printer calls go through a table of function pointers, the platform's own until another is
 * installed, and the platform's results come back as this layer's codes. Opening fills the shared
 * handle that the print, feed, image and close calls pass on, so it has to come first. The status
 * query addresses the printer by channel name instead and needs no open handle.
 */
#include "platforms/terminal/hmiopt/hmi_printer.h"

#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

uint32_t g_hHmiPrinter = 0;

namespace {

// Initialised by position: the order must follow the fields of PrinterPlatform, several of which
// have the same signature, so the compiler would not notice a swap.
constexpr zuk::terminal::PrinterPlatform kPlatformPrinter{prnOpen,         prnClose,      prnPrint,
                                                          prnPrintWait,    prnLinefeed,   prnLinefeedWait,
                                                          prnImagePrintWait, prnControl};
const zuk::terminal::PrinterPlatform* calls = &kPlatformPrinter;

// Forgets the handle without closing it and puts the platform's calls back.
const zuk::StateReset reset_hmi_printer{"hmi_printer", [] {
                                          g_hHmiPrinter = 0;
                                          calls = &kPlatformPrinter;
                                        }};

}  // namespace

namespace zuk::terminal {

const PrinterPlatform* printer_platform_set(const PrinterPlatform* replacement) {
  const PrinterPlatform* previous = calls;
  // Null falls back to the platform's table, so the wrappers can use `calls` without a check.
  calls = replacement != nullptr ? replacement : &kPlatformPrinter;
  return previous;
}

}  // namespace zuk::terminal

int ConvertPrinterRc(int rc) {
  switch (rc) {
    case 0:
      return 0;
    case PRN_ERR_OUT_OF_MEMORY:
      return HMI_ERR_NOT_ENOUGH_MEM;
    case ERR_UNKNOWN_PERIPHERAL:
      return HMI_ERR_PRINTER_NOT_AVAILABLE;
    case PRN_ERR_OUT_OF_PAPER:
      return HMI_ERR_PRINTER_OUT_OF_PAPER;
    case ERR_BUSY:
      return HMI_ERR_PRINTER_BUSY;
    default:
      return HMI_ERR_FAILED;
  }
}

int HmiPrinterOpen() { return ConvertPrinterRc(calls->open("DEFAULT", &g_hHmiPrinter, 0)); }

int HmiPrinterClose() {
  // A failed close keeps the handle, so the close can be tried again. Its result is not converted:
  // any failure gives -34660.
  if (calls->close(g_hHmiPrinter) != 0) return HMI_ERR_FAILED;
  g_hHmiPrinter = 0;
  return 0;
}

int HmiPrinterFinalize() { return 0; }

int HmiPrinterPrint(const char* prtdata) { return ConvertPrinterRc(calls->print(g_hHmiPrinter, prtdata)); }

int HmiPrinterPrintWait(const char* prtdata) { return ConvertPrinterRc(calls->print_wait(g_hHmiPrinter, prtdata)); }

int HmiPrinterLineFeed(uint8_t nb) { return ConvertPrinterRc(calls->linefeed(g_hHmiPrinter, nb)); }

int HmiPrinterLineFeedWait(uint8_t nb) { return ConvertPrinterRc(calls->linefeed_wait(g_hHmiPrinter, nb)); }

namespace {

// A blank: a text line that prints no dot.
constexpr char kEmptyTextLine[] = " ";

int text_feed(int16_t (*print)(uint32_t, const char*), uint8_t lines) {
  // Stops at the first failure, leaving the lines already fed; 0 lines returns 0 without calling
  // the printer.
  for (uint8_t i = 0; i < lines; ++i) {
    if (const int rc = ConvertPrinterRc(print(g_hHmiPrinter, kEmptyTextLine)); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

int HmiPrinterTextFeed(uint8_t lines) { return text_feed(calls->print, lines); }

int HmiPrinterTextFeedWait(uint8_t lines) { return text_feed(calls->print_wait, lines); }

int HmiPrinterPrintImageWait(const uint8_t* buf, uint32_t height, uint32_t width, int32_t startPosition,
                             uint32_t flag) {
  // Indexed by the flag's low two bits. Flag 11 is 8 + 3: entry 3 gives 1, bit 8 passes, and the
  // platform gets 9. Values 0 and 1 both become 0.
  constexpr uint32_t kAlign[4] = {0, 0, 2, 1};
  const uint32_t translated = kAlign[flag & 3u] | (flag & (8u | 16u | 32u));
  return ConvertPrinterRc(calls->image_print_wait(g_hHmiPrinter, buf, height, width, startPosition, translated));
}

int HmiPrinterGetStatus(uint16_t* status) {
  prnControlReq_t req{PRN_CTRL_STATUS_LEVEL_PAPER, 0};
  prnControlRes_t res{};
  if (calls->control("DEFAULT", &req, &res) != 0) return HMI_ERR_PRINTER_NOT_AVAILABLE;
  uint16_t value;
  switch (res.res.level[0]) {
    case 'n':
      value = 0;
      break;
    case 'y':
      value = 1;
      break;
    case 'a':
      value = 2;
      break;
    // Any other level letter leads to a second, plainer question about the paper itself. That one
    // yields ready, absent or unknown, but not low.
    default: {
      prnControlReq_t paper{PRN_CTRL_STATUS_PAPER, 0};
      prnControlRes_t answer{};
      if (calls->control("DEFAULT", &paper, &answer) != 0) return HMI_ERR_PRINTER_NOT_AVAILABLE;
      value = answer.res.paper == PRN_CTRL_PAPER_DETECT   ? 0
              : answer.res.paper == PRN_CTRL_PAPER_ABSENT ? 2
                                                          : 3;
      break;
    }
  }
  // A null `status` is allowed: the result still tells whether the printer answered.
  if (status != nullptr) *status = value;
  return 0;
}
