// A text line on a printer channel: drawn with the canvas library's printer
// font, then rendered enlarged by the font's printer ratios.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/api/prn.h"
#include "platforms/simulator/simulation/optic_fonts.h"
#include "platforms/simulator/simulation/printer_raster.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr short kPrinterFont = 6;

// Every cell is at least one dot wide and the width ratio at least one, so
// no dot of a later character reaches the paper; leaving them out keeps the
// text's measure within its 16 bits.
constexpr std::size_t kMaxPrintedChars = zuk::sim::kPrinterDots;

struct CanvasDisposer {
  void operator()(Canvas* canvas) const { hmiOpDisposeCanvas(canvas); }
};
using OwnedCanvas = std::unique_ptr<Canvas, CanvasDisposer>;

bool has_printer_info(const PrinterInfo& info) { return info.widthRatio > 0 && info.heightRatio > 0; }

// The canvas's width: the text's rounded up to whole bytes, so that its rows
// are byte-aligned lines, and no wider than the paper, beyond which nothing
// prints.
Dimen text_canvas_width(Dimen text_width) {
  const int rounded = (static_cast<int>(text_width) + 7) / 8 * 8;
  return static_cast<Dimen>(std::min(rounded, zuk::sim::kPrinterDots));
}

}  // namespace

std::int16_t prnPrint(std::uint32_t handle, const char* str) {
  if (zuk::sim::open_printer_channel(handle) == nullptr) return ERR_INVALID_HANDLE;
  if (str == nullptr) return ERR_INVALID_PARAMETER;
  if (!zuk::sim::printer_has_paper()) return PRN_ERR_OUT_OF_PAPER;
  TRACE(SIMUL, "prnPrint check ok handle %d >>>%s", static_cast<int>(handle), str);

  GC gc{};
  gc.foreground = 1;
  gc.fontId = kPrinterFont;
  gc.textMode = TextModeImage;
  const FontInfo* font = zuk::sim::optic_font(kPrinterFont);
  if (font == nullptr || !has_printer_info(font->printerInfo)) return OPTIC_INVALID_FONT;
  const PrinterInfo& printer = font->printerInfo;

  const auto count = static_cast<short>(std::min(std::strlen(str), kMaxPrintedChars));
  TextExtent ext{};
  if (const std::int16_t rc = hmiOpTextExtent(&gc, str, count, &ext); rc != OPTIC_NO_ERROR) return rc;
  Canvas* made = nullptr;
  if (const std::int16_t rc = hmiOpCreateCanvas(&made, text_canvas_width(ext.w), ext.h, 2); rc != OPTIC_NO_ERROR)
    return rc;
  const OwnedCanvas canvas{made};
  if (const std::int16_t rc = hmiOpDrawText(canvas.get(), &gc, 0, font->baseline, str, count);
      rc != OPTIC_NO_ERROR)
    return rc;

  const auto rows = static_cast<std::uint32_t>(canvas->h);
  const auto row_bytes = static_cast<std::uint32_t>(canvas->w / 8);
  zuk::sim::print_image({canvas->bm, static_cast<std::size_t>(rows) * row_bytes}, rows, row_bytes, 0, 0,
                        printer.widthRatio, printer.heightRatio);

  std::int16_t status = RET_OK;
  static constexpr std::uint8_t kBlank = 0;
  for (int i = 0; i < printer.interLinearSpacing && status == RET_OK; ++i)
    status = prnImagePrint(handle, &kBlank, 1, 1, 0, 0);
  return status;
}

std::int16_t prnPrintWait(std::uint32_t handle, const char* str) {
  TRACE(SIMUL, "prnPrintWait %d %s", static_cast<int>(handle), str != nullptr ? str : "");
  return prnPrint(handle, str);
}
