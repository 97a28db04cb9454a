/*
 * Reads a rule's width and thickness from four record bytes, gives it a fresh line below what is
 * already laid out, and paints it as one filled canvas. Position has to run before draw: the
 * canvas takes its size from the placed rectangle, and init_canvas builds none while x is -1.
 * Without a positioner the caller's coordinates are used as they come, with -1 read as 0.
 */
#include "browser/rnm/CHr.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/byte_order.h"

namespace zuk::rnm {

namespace {

constexpr std::size_t kHrRecord = 4;

int hr_failed(int rc) {
  RNM_TRACE_FAIL();
  return rc;
}

}  // namespace

std::unique_ptr<CHr> CHr::ctor(CPositioner* npar_posr) {
  record_last_object(clss);
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  if (loader->p < at || static_cast<std::size_t>(loader->p - at) < kHrRecord) {
    rnm_glob->err.rnm_errno = RNM_ERR_LOADER;
    return nullptr;
  }
  auto self = rnm_alloc<CHr>();
  if (!self) return nullptr;
  const std::span<const uint8_t> rec(at, kHrRecord);
  self->par_posr = npar_posr;
  self->width_len = zuk::le::read16(rec, 0);
  self->height_len = zuk::le::read16(rec, 2);
  return self;
}

int CHr::position(coord px, coord py, coord w) {
  int x0 = px == -1 ? 0 : px;
  int y0 = py == -1 ? 0 : py;
  if (par_posr != nullptr) {
    // The open line is finished before its bottom edge is read, so the rule starts below it and py
    // no longer counts.
    if (const int rc = par_posr->finalize(); rc < 0) return hr_failed(rc);
    y0 = par_posr->get_bottom();
  }
  width = calculate_length_value(w, w, width_len);
  // On a line of 300 a rule of 100 moves right by (300 - 100) >> 1 = 100.
  if (width < w) x0 += (w - width) >> 1;
  x = x0;
  y = y0;
  height = calculate_length_value(static_cast<int16_t>(g_HmiDisplayResolutionY), 1, height_len);
  if (rnm_glob->scrtype == PRINT_SCREEN) height = height * 2;
  if (par_posr != nullptr) {
    if (const int rc = par_posr->set_new_line(y + height); rc < 0) return hr_failed(rc);
  }
  return y + height;
}

int CHr::draw(Color bgrnd, CDrawWin& win) {
  if (const int rc = init_canvas(0); rc < 0) return hr_failed(rc);
  if (has_canvas()) {
    if (const int rc = HmiCanvHLine(&canvas, 0, 0, width, height, borderSolid, COLOR_BLACK, 0); rc < 0) {
      rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
      return hr_failed(RNM_ERR_RENDERING);
    }
  }
  return draw_alt(bgrnd, win, 0);
}

int CHr::min_max_width(::min_max_width& mmw) {
  mmw.br_before = mmw.br_after = 1;
  // The top two bits tag the kind of length, and only tag 0 is a pixel count: 0x0064 gives 100,
  // while 0x4032 gives 0.
  if (width_len != 0xFFFF && (width_len >> 14) == 0) {
    mmw.min_width = mmw.max_width = width_len & 0x3FFF;
  } else {
    mmw.min_width = mmw.max_width = 0;
  }
  return 0;
}

}  // namespace zuk::rnm
