/*
 * Lays out a signature box, tells the input record where its inner area lies, and paints the
 * stored one-bit image when the variable holds one. The methods share the record behind
 * base->input(): position writes the area from the layout coordinates, and draw later overwrites x
 * and y with the ones global_coord gives for the window. draw then clears the canvas, has
 * show_stored copy the image in, and leaves it to CUnit::draw to bring the canvas to the window
 * before the frame is rendered.
 */
#include "browser/rnm/CSignCapt.h"

#include <algorithm>
#include <new>
#include <vector>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "utils/common/byte_order.h"
#include "varlib/varlib.h"

namespace zuk::rnm {

namespace {

// The size of an automatic box.
constexpr coord kSignAutoWidth = 120;
constexpr coord kSignAutoHeight = 60;

int sign_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The box reads nothing of the record's own bytes.
int sign_load(const CUnit* /*widget*/, const uint8_t* /*data*/, rnm_input* /*input*/, CInpBase* /*base*/) {
  return 0;
}

// Rows are padded to whole bytes: 8 pixels take 1 byte, 9 take 2.
std::size_t sign_row_bytes(std::size_t w) { return (w + 7) / 8; }

}  // namespace

std::unique_ptr<CSignCapt> CSignCapt::ctor(CPositioner* par_posr, int8_t nanch_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CSignCapt>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  self->base = CInpBase::ctor(par_posr, &sign_load, self.get(), 1, 0, nullptr, nullptr);
  if (!self->base) return nullptr;
  CInpBase& b = *self->base;
  b.input().size = 0;
  // A negative x-height is an error code and must be caught before the cast to uint16_t below.
  const int xh = b.format.x_height();
  if (xh < 0) {
    sign_failed(xh);
    return nullptr;
  }
  self->CUnit::ctor(b.height == 0xFFFF ? kSignAutoHeight : 0, static_cast<uint16_t>(xh), b.format.valign,
                    par_posr);
  // 0xFFFF marks a size as automatic; the fixed defaults then replace whatever the unit has.
  if (b.width == 0xFFFF) self->width = kSignAutoWidth;
  if (b.height == 0xFFFF) self->height = kSignAutoHeight;
  return self;
}

int CSignCapt::position(coord /*px*/, coord /*py*/, coord w) {
  const int frame = base->get_max_frame();
  const int rc = base->position(w, 0);
  if (rc < 0) return rc;
  rnm_input& in = base->input();
  // The capture area is the box less the frame on each side: a width of 120 with a frame of 2
  // leaves 116, starting 2 to the right of x.
  in.x = to16(x + frame);
  in.y = to16(y + frame);
  in.w = to16(width - 2 * frame);
  in.h = to16(height - 2 * frame);
  return rc;
}

int CSignCapt::draw(Color bgrnd, CDrawWin& win) {
  const int frame = base->get_max_frame();
  // A box outside the window is left to the base class: no canvas is made for it and the variable
  // is not read.
  if (inside_win(win) == 0) return CUnit::draw(bgrnd, win);
  if (!has_canvas()) {
    if (const int rc = init_canvas(0); rc < 0) return sign_failed(rc);
  }
  rnm_input& in = base->input();
  coord gx = 0;
  coord gy = 0;
  global_coord(gx, gy, win);
  in.x = to16(gx + frame);
  in.y = to16(gy + frame);
  // The canvas is kept between draws, so an earlier image would show through if it were not
  // cleared.
  clear_canvas(COLOR_WHITE);
  // The type has to be checked first, because the value read below is cast to tml_opaque without
  // any further test.
  if (VarlibGetType(in.scope, in.varname.c_str()) != TML_VAR_OPAQUE) return sign_failed(RNM_ERR_VARLIB);
  const auto value = VarlibRead(in.scope, in.varname.c_str());
  if (!value) return sign_failed(RNM_ERR_VARLIB);
  const auto* stored = static_cast<const tml_opaque*>(*value);
  const std::size_t length = stored != nullptr ? stored->length : 0;
  // A value too short for an image is no signature: the box shows blank
  // and the variable keeps it, for the page to tell an unsigned box.
  if (length >= kSignHeader && in.refresh != 0) {
    if (const int rc = show_stored(*stored, frame); rc < 0) return rc;
  }
  if (const int rc = CUnit::draw(bgrnd, win); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  // The frame is decoration: the box stands drawn without it.
  (void)base->render_frame(*this, win);
  return 0;
}

// The width is read from bytes 1 and 2 and the height from bytes 3 and 4, both little-endian; the
// pixel rows start at kSignHeader.
int CSignCapt::show_stored(const tml_opaque& value, int frame) {
  const std::span<const uint8_t> bytes(value.bytes, value.length);
  const std::size_t iw = zuk::le::read16(bytes, 1);
  const std::size_t ih = zuk::le::read16(bytes, 3);
  const std::size_t stride = sign_row_bytes(iw);
  // A header that promises more rows than the value holds shows nothing.
  if (bytes.size() - kSignHeader < stride * ih) return 0;
  // The image is cut to the inner area, not scaled. The max with 0 matters because a negative
  // inner size would turn into a huge std::size_t.
  const std::size_t w = std::min<std::size_t>(iw, static_cast<std::size_t>(std::max(width - 2 * frame, 0)));
  const std::size_t h = std::min<std::size_t>(ih, static_cast<std::size_t>(std::max(height - 2 * frame, 0)));
  if (w == 0 || h == 0) return 0;
  // The part shown, copied: the stored value belongs to the store.
  std::vector<uint8_t> pixels;
  // For an image 200 wide in a box with 116 inner pixels, stride is 25 bytes and cut is 15, so
  // each row's tail is dropped while the source still advances by 25.
  const std::size_t cut = sign_row_bytes(w);
  try {
    pixels.resize(cut * h);
  } catch (const std::bad_alloc&) {
    return sign_failed(RNM_ERR_MEMORY);
  }
  for (std::size_t r = 0; r < h; ++r)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kSignHeader + r * stride), cut,
                pixels.begin() + static_cast<std::ptrdiff_t>(r * cut));
  HmiCanv image{};
  HmiCanvSet(&image, static_cast<int16_t>(w), static_cast<int16_t>(h), 1, 1, 0);
  // The canvas borrows the vector's memory, so pixels must outlive the HmiMapCanv call and image
  // is not to be freed as a canvas of its own.
  image.bm = pixels.data();
  const auto f = frame;
  const int rc = HmiMapCanv(&image, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), &canvas, f, f, -1, 0);
  if (rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    return sign_failed(RNM_ERR_CANVAS);
  }
  return 0;
}

int CSignCapt::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  // With anch_flag set, a touch is tested here against the whole box, frame included; every other
  // case goes to the shared focus logic.
  if (anch_flag != 0 && param.type == FOCUS_BY_COORD) {
    coord lx = 0;
    coord ly = 0;
    // x and y are layout coordinates, so the touch point is converted to them before the
    // comparison.
    win.local_pos(param.param.coord.x, param.param.coord.y, lx, ly);
    const bool hit = x <= lx && lx < x + width && y <= ly && ly < y + height;
    if (out_focus != nullptr) *out_focus = hit ? &base->focus_info : nullptr;
    return 0;
  }
  rnm_focus_element* got = nullptr;
  const int rc = shared_set_focus(param, win, base->posr, base->focus_info, 1, &got);
  if (out_focus != nullptr) *out_focus = got;
  return rc;
}

}  // namespace zuk::rnm
