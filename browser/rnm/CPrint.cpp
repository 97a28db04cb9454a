/*
 * Prints a laid-out screen by stepping a window down it and collecting the drawn rows. print()
 * drives navigate(), whose drawing step calls the overridden send_graphics_data(); that feeds
 * print_image(), which packs the rows into bands for print_buf(). buf_index carries the rows left
 * over from one page into the next. finalize() comes last, because it sends the partial band
 * before it closes the printout.
 */
#include "browser/rnm/CPrint.h"

#include <algorithm>
#include <cstring>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "utils/common/errors.h"

namespace zuk::rnm {

namespace {

// The printer's answers that change the printout.
constexpr int kOutOfPaper = -34663;
constexpr int kNoPrinterMemory = -34664;
constexpr uint32_t kPrintFlag = 5;

int print_failed(int rc) {
  RNM_TRACE_FAIL();
  return rc;
}

}  // namespace

std::unique_ptr<CPrint> CPrint::ctor(uint8_t fill_scrprops) {
  return screen_make<CPrint>(
      [&](CPrint& self) { return self.CScreen::ctor(kPrintWidth, kPrintPageHeight, fill_scrprops, 0); });
}

int CPrint::print() {
  if (terminal_has_printer() == 0 || !block) return 0;
  rnm_focus_element* focus = nullptr;
  if (const int rc = navigate(WIN_INIT, nullptr, &focus); rc < 0) return print_failed(rc);
  while (targ->eodns() == 0) {
    // A window that no longer moves has reached the end as well.
    const coord before = targ->par_y_offset;
    if (const int rc = navigate(WIN_NEXT_PG, nullptr, &focus); rc < 0) return print_failed(rc);
    if (targ->par_y_offset == before && targ->eodns() == 0) return print_failed(finalize());
  }
  // The page drawn with eodns() set was already finalized inside send_graphics_data(), so nothing
  // is flushed here.
  return 0;
}

int CPrint::send_graphics_data() {
  const bool last = targ->eodns() != 0;
  // The last page stops where the content ends: with bottom 100 and offset 0, 100 of the 128 rows
  // go out. The clamp keeps the copy inside the canvas.
  int rows = last ? bottom - targ->par_y_offset : targ->height;
  rows = std::clamp(rows, 0, targ->height);
  const uint8_t* image = HmiCanvGetBuff(&targ->target);
  if (image != nullptr && rows > 0) {
    if (const int rc = print_image(image, rows); rc < 0) return print_failed(rc);
  }
  if (last) {
    if (const int rc = finalize(); rc < 0) return print_failed(rc);
  }
  return 0;
}

// From an empty buffer, 128 rows make four bands of 31 and leave 4 held; the next page then needs
// 27 rows to fill the first band.
int CPrint::print_image(const uint8_t* image, int height) {
  while (height > 0) {
    const int free_rows = kPrintBandRows - buf_index;
    if (height < free_rows) {
      std::memcpy(buffer.data() + buf_index * kPrintRowBytes, image, static_cast<std::size_t>(height) * kPrintRowBytes);
      buf_index += height;
      return 0;
    }
    std::memcpy(buffer.data() + buf_index * kPrintRowBytes, image,
                static_cast<std::size_t>(free_rows) * kPrintRowBytes);
    // Cleared before printing, so a band that fails is not sent again by a later finalize().
    buf_index = 0;
    if (const int rc = print_buf(buffer.data(), kPrintBandRows, 0); rc < 0) return rc;
    image += static_cast<std::ptrdiff_t>(free_rows) * kPrintRowBytes;
    height -= free_rows;
  }
  return 0;
}

int CPrint::finalize() {
  if (buf_index > 0) {
    const int held = buf_index;
    buf_index = 0;
    if (const int rc = print_buf(buffer.data(), held, 0); rc < 0) return print_failed(rc);
  }
  buf_index = 0;
  HmiPrinterFinalize();
  return 0;
}

// take_no limits the retry to one level: a 31-row band refused for memory goes out as 15 and 16
// rows, and a half refused again is an error.
int CPrint::print_buf(const uint8_t* buf, int h, int take_no) {
  const int rc = HmiPrinterPrintImageWait(buf, static_cast<uint32_t>(h), kPrintRowBytes, 0, kPrintFlag);
  if (rc >= 0) return 0;
  rnm_err_cx& err = rnm_glob->err;
  if (rc == kOutOfPaper) {
    cvbr_errlow(0);
    cvbr_errlow(kOutOfPaper);
    // Only the low 16 bits are kept, so -34663 is stored as 30873.
    err.u32_errcode = static_cast<int16_t>(rc & 0xFFFF);
    return print_failed(RNM_ERR_OUT_OF_PAPER);
  }
  if (rc == kNoPrinterMemory && take_no == 0) {
    // Once more in two halves.
    const int upper = h / 2;
    if (upper > 0) {
      if (const int r = print_buf(buf, upper, 1); r < 0) return print_failed(r);
    }
    if (const int r = print_buf(buf + static_cast<std::ptrdiff_t>(upper) * kPrintRowBytes, h - upper, 1); r < 0) {
      return print_failed(r);
    }
    return 0;
  }
  err.u32_errcode = static_cast<int16_t>(rc & 0xFFFF);
  return print_failed(RNM_ERR_PRINTING);
}

}  // namespace zuk::rnm
