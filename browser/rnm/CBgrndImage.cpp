/*
 * Holds a background picture and paints it over a window or a rectangle, repeated as its record
 * asks. ctor reads the record and decodes the picture at once if it is cached; otherwise it queues
 * the object in rnm_glob->bgrnd_images, and final_ctor() has to run before anything shows. draw()
 * and draw_alt() differ in origin and clipping and share tile().
 */
#include "browser/rnm/CBgrndImage.h"

#include <algorithm>
#include <cstring>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

CBgrndImage::~CBgrndImage() {
  // The list holds plain pointers, so the object has to leave it before its memory goes.
  std::erase(rnm_glob->bgrnd_images, this);
  HmiCanvFree(&canvas);
}

std::unique_ptr<CBgrndImage> CBgrndImage::ctor(int scr_flag, const uint8_t*& pnt, const uint8_t* end) {
  record_last_object(clss);
  const auto* uri_end = static_cast<const uint8_t*>(std::memchr(pnt, 0, static_cast<std::size_t>(end - pnt)));
  // After the zero that ends the URI comes a repeat byte and, for a screen, an attachment byte.
  // pnt moves on only after these were read.
  const std::size_t tail = scr_flag != 0 ? 2 : 1;
  if (uri_end == nullptr || static_cast<std::size_t>(end - uri_end - 1) < tail) {
    rnm_glob->err.rnm_errno = RNM_ERR_LOADER;
    return nullptr;
  }
  auto self = rnm_alloc<CBgrndImage>();
  if (!self) return nullptr;
  const auto* uri = reinterpret_cast<const char*>(pnt);
  int cached = 0;
  if (*uri != '\0') {
    self->img = CPixmap::ctor(uri, &self->canvas);
    if (!self->img) return nullptr;
    cached = self->img->is_cached(1);
  }
  const uint8_t* p = uri_end + 1;
  self->repeat = static_cast<BackgoundRepeat>(*p++);
  if (scr_flag != 0) self->attach = static_cast<BackgroundAttachment>(*p++);
  pnt = p;
  // An empty URI is no error: the object carries the flags but has nothing to paint.
  if (!self->img) return self;
  if (cached == 0) {
    rnm_glob->bgrnd_images.push_back(self.get());
    return self;
  }
  if (const int rc = self->final_ctor(); rc < 0) {
    RNM_TRACE_FAIL();
    rnm_glob->err.rnm_errno = rc;
    return nullptr;
  }
  return self;
}

int CBgrndImage::final_ctor() {
  if (const int rc = img->load_header(); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  img_w = img->get_width();
  img_h = img->get_height();
  // A picture with a zero side counts as success without a canvas, and tile() then skips it.
  if (img_w == 0 || img_h == 0) return 0;
  HmiCanvFree(&canvas);
  if (const int rc = HmiCanvInit(&canvas, img_w, img_h, img->get_bpp(), 0); rc < 0) {
    RNM_TRACE_FAIL();
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    return RNM_ERR_CANVAS;
  }
  if (const int rc = img->load_image(); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  return 0;
}

// A picture 40 wide over a span of 0 to 100 is placed at 0, 40 and 80. With cut the last copy is
// 20 wide; without it the full 40 are passed on and reach past the edge.
int CBgrndImage::tile(CDrawWin& win, int x0, int y0, int right, int bottom, bool cut) {
  // A picture without pixels (or not decoded yet) has nothing to tile.
  if (img_w <= 0 || img_h <= 0 || canvas.bm == nullptr) return 0;
  const bool one_per_row = repeat == bckgrndRepeatY || repeat == bckgrndNoRepeat;
  const bool one_row = repeat == bckgrndRepeatX || repeat == bckgrndNoRepeat;
  for (int ty = y0; ty < bottom; ty += img_h) {
    const int th = cut ? std::min<int>(img_h, bottom - ty) : img_h;
    for (int tx = x0; tx < right; tx += img_w) {
      const int tw = cut ? std::min<int>(img_w, right - tx) : img_w;
      const int rc = win.map_canvas(&canvas, static_cast<coord>(tw), static_cast<coord>(th), tx, ty, 255);
      if (rc < 0) {
        RNM_TRACE_FAIL();
        return rc;
      }
      if (one_per_row) break;
    }
    if (one_row) break;
  }
  return 0;
}

int CBgrndImage::draw(CDrawWin& win) {
  coord x0 = 0;
  coord y0 = 0;
  // A scrolling picture starts where global_pos puts the window's own origin; any other attachment
  // starts at 0, 0.
  if (attach == bckgrndScroll) win.global_pos(0, 0, x0, y0);
  return tile(win, x0, y0, win.x + win.width, win.y + win.height, false);
}

int CBgrndImage::draw_alt(const CRect& rect, CDrawWin& win) {
  coord x0 = 0;
  coord y0 = 0;
  win.global_pos(rect.x, rect.y, x0, y0);
  return tile(win, x0, y0, x0 + rect.width, y0 + rect.height, true);
}

}  // namespace zuk::rnm
