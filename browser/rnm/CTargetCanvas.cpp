/*
 * Manages the root canvas in one of two modes, chosen by direct_draw: a target canvas of its own,
 * or drawing straight to the display. ctor only describes the target's size and depth; canvas_init
 * must run to initialise it for drawing. The destructor and free_canvas release the target only
 * when direct_draw is 0, since direct mode never initialises one.
 */
#include "browser/rnm/CTargetCanvas.h"

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_info.h"

namespace zuk::rnm {

namespace {

bool terminal_is_true_color_screen() { return (terminal_info.capabilities & HW_TRUE_COLOR_SCR) != 0; }

}  // namespace

// Printing never uses 24 bits, even on a true colour terminal; it falls back to 8 or 1 according
// to c_mode.
coord CTargetCanvas::canvas_depth() {
  if (terminal_is_true_color_screen() && rnm_glob->scrtype != PRINT_SCREEN) return 24;
  return rnm_glob->c_mode == COLOR_SCR ? 8 : 1;
}

CTargetCanvas::~CTargetCanvas() {
  if (direct_draw == 0) HmiCanvFree(&target);
}

std::unique_ptr<CTargetCanvas> CTargetCanvas::ctor(coord w, coord h, int no_canvas) {
  record_last_object(clss);
  auto self = rnm_alloc<CTargetCanvas>();
  if (!self) return nullptr;
  HmiCanvSet(&self->target, w, h, canvas_depth(), 0, 1);
  self->set_rect(0, 0, w, h);
  self->root = 1;
  self->set_canvas(&self->target, static_cast<uint8_t>(no_canvas != 0 ? 1 : 0));
  return self;
}

int CTargetCanvas::canvas_init() {
  const coord depth = canvas_depth();
  if (direct_draw == 0) {
    TRACE(RNM, "Target canvas init: %d:%d:%d", width, height, depth);
    // Releasing first lets canvas_init be called again without keeping the earlier canvas.
    HmiCanvFree(&target);
    // The graphics layer's own code goes into u32_errcode, while the caller gets RNM_ERR_CANVAS.
    if (const int rc = HmiCanvInit(&target, width, height, depth, 1); rc < 0) {
      RNM_TRACE_FAIL();
      rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
      return RNM_ERR_CANVAS;
    }
  } else {
    HmiCanvSet(&target, width, height, depth, 0, 1);
    TRACE(RNM, "Target canvas direct mode init: %d:%d:%d", width, height, depth);
  }
  reset();
  return 0;
}

int CTargetCanvas::free_canvas() {
  if (direct_draw == 0) HmiCanvFree(&target);
  reset();
  return 0;
}

int CTargetCanvas::clear_canvas() {
  if (direct_draw == 0) {
    HmiCanvClear(&target, 255);
    return 0;
  }
  // Direct mode has no canvas to clear, so the same area is filled white on the display.
  if (const int rc = HmiGraphicPixelFill(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                         COLOR_WHITE, 1);
      rc < 0) {
    RNM_TRACE_FAIL();
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    return RNM_ERR_RENDERING;
  }
  return 0;
}

}  // namespace zuk::rnm
