/*
 * Builds a scroll arrow from two cut-outs of one bitmap and, at each draw, shows the active or the
 * inactive one according to the window's end flags. Construction picks a table row, keeps its
 * signed offsets in x_pos and y_pos, and fills canvas with the active picture and alt_canv with
 * the other. set_position turns the offsets into coordinates that both draw and the touch test in
 * set_focus use, so it has to run again when the window's rectangle changes. draw also leaves in
 * focus_info.enabled whether the arrow can be used.
 */
#include "browser/rnm/CScroller.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_bitmaps.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_display.h"

namespace zuk::rnm {

namespace {

// Longest path of a bitmap in the image storage.
constexpr int kScrlPathMax = 81;

// Callers see RNM_ERR_CANVAS; the platform's own code survives in u32_errcode, narrowed to 16
// bits.
int scroller_canvas_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
  rnm_glob->err.rnm_errno = RNM_ERR_CANVAS;
  return RNM_ERR_CANVAS;
}

// A negative position counts back from the far edge: with an edge of 240, -28 gives 212, while 1
// stays 1.
coord from_edge(coord pos, int32_t edge) { return pos < 0 ? edge + pos : pos; }

}  // namespace

const scrl_config& scrl_config_for(scrl_type type) {
  // The colour and mono tables hold two rows, for the screen arrows, so list arrows take the
  // simple table on every terminal. Rows are found by the enum's value, so the order of a table
  // has to follow it.
  if (type == SCRL_LIST_UP || type == SCRL_LIST_DOWN) return scrl_config_simple.at(static_cast<std::size_t>(type));
  const auto row = static_cast<std::size_t>(type);
  switch (terminal_info.scrolls) {
    case SCRL_CONFIG_COLOR:
      return scrl_config_color.at(row);
    case SCRL_CONFIG_MONO:
      return scrl_config_mono.at(row);
    default:
      return scrl_config_simple.at(row);
  }
}

CScroller::~CScroller() { HmiCanvFree(&alt_canv); }

std::unique_ptr<CScroller> CScroller::ctor(scrl_type ntype) {
  record_last_object(clss);
  auto self = rnm_alloc<CScroller>();
  if (!self) return nullptr;
  self->type = ntype;
  self->focus_info.type = RNM_SCRL;
  self->focus_info.focusElements.scrl = ntype;
  self->focus_info.transparent_focus = 1;
  self->focus_info.ptr = self.get();
  const scrl_config& row = scrl_config_for(ntype);
  char path[kScrlPathMax] = {};
  if (const int rc = FileOpFileName(ST_IMAGES, row.fname, path, kScrlPathMax); rc < 0) {
    RNM_TRACE_FAIL();
    rnm_glob->err.rnm_errno = rc;
    return nullptr;
  }
  const Result<const HmiCanv*> bitmap = fixed_bitmap(path);
  if (!bitmap) {
    scroller_canvas_failed(bitmap.error());
    return nullptr;
  }
  const HmiCanv& arrows = **bitmap;
  self->x_pos = row.x_scr;
  self->y_pos = row.y_scr;
  self->pinned = row.pinned;
  // A first place measured against the whole display; set_position replaces it with one inside a
  // window.
  self->x = from_edge(row.x_scr, g_HmiDisplayResolutionX);
  self->y = from_edge(row.y_scr, g_HmiDisplayResolutionY);
  self->width = static_cast<coord>(row.w);
  self->height = static_cast<coord>(row.h);
  if (const int rc = self->init_canvas(arrows.depth); rc < 0) return nullptr;
  // Both canvases share the row's size and the bitmap's depth. An early return from here on
  // destroys self, and the destructor releases alt_canv.
  if (const int rc = HmiCanvInit(&self->alt_canv, static_cast<int16_t>(row.w), static_cast<int16_t>(row.h),
                                 arrows.depth, 0);
      rc < 0) {
    scroller_canvas_failed(rc);
    return nullptr;
  }
  if (const int rc = HmiMapCutCanv(&arrows, static_cast<int16_t>(row.x), static_cast<int16_t>(row.y),
                                   &self->canvas);
      rc < 0) {
    scroller_canvas_failed(rc);
    return nullptr;
  }
  if (const int rc = HmiMapCutCanv(&arrows, static_cast<int16_t>(row.x_alt), static_cast<int16_t>(row.y_alt),
                                   &self->alt_canv);
      rc < 0) {
    scroller_canvas_failed(rc);
    return nullptr;
  }
  self->transp_color = row.transp_color;
  return self;
}

void CScroller::set_position(const CRect& win) {
  // With win.x 0, width 128 and x_pos -9 the arrow starts at 119. The offsets stay unchanged, so
  // repeated calls do not add up.
  x = (x_pos < 0 ? win.x + win.width : win.x) + x_pos;
  y = (y_pos < 0 ? win.y + win.height : win.y) + y_pos;
}

int CScroller::is_active(const CDrawWin& win) const {
  const bool up = type == SCRL_UP || type == SCRL_LIST_UP;
  if (up) return win.eoups() != 0 ? 0 : 1;
  return win.eodns() != 0 ? 0 : 1;
}

int CScroller::draw(Color /*bgrnd*/, CDrawWin& win) {
  focus_info.enabled = 0;
  // Content that fits whole needs no arrow, and enabled is already 0 by then. A pinned arrow stays
  // and shows its inactive picture.
  if (win.eoups() != 0 && win.eodns() != 0 && pinned == 0) return 0;
  const HmiCanv* picture = &alt_canv;
  if (locked == 0 && is_active(win) != 0) {
    picture = &canvas;
    focus_info.enabled = 1;
  }
  // The key is one byte: a negative transp_color becomes 255, and 0 stays 0.
  const int key = transp_color < 0 ? 255 : (transp_color & 0xFF);
  if (const int rc = win.map_canvas(picture, width, height, x, y, key); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  return 0;
}

int CScroller::set_focus(focus_param& param, CDrawWin& /*win*/, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (param.type != FOCUS_BY_COORD) return 0;
  const int px = param.param.coord.x;
  const int py = param.param.coord.y;
  // The right and bottom edges are outside: x 119 with width 8 takes touches from 119 to 126. A
  // hit hands out focus_info whether or not the arrow is enabled.
  if (px >= x && px < x + width && py >= y && py < y + height) *out_focus = &focus_info;
  return 0;
}

}  // namespace zuk::rnm

int RnmCleanFiles() { return 0; }
