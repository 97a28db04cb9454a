/*
 * Builds a picture from a loader record, decodes it into the unit's own canvas and lays it out
 * with margins, padding and cropping. Construction takes one of two paths: with both pictures
 * cached, final_ctor runs at once; otherwise the image waits in the global images list and
 * final_ctor has to be called later, before layout has a picture size to work with. From then on
 * pic_w and pic_h keep the full size, while each position call derives img_w, img_h and crop
 * afresh. Position and select both go through load_image, so the canvas holds the picture that the
 * selected flag names.
 */
#include "browser/rnm/CImage.h"

#include <algorithm>
#include <span>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CVarPixmap.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/rnm/rnm_utils.h"
#include "utils/common/byte_order.h"
#include "utils/common/url.h"
#include "varlib/logic/valref.h"

namespace zuk::rnm {

namespace {

// Colour, four margins, four paddings, width, height, two alignments.
constexpr std::size_t kImageFixed = 23;

// Besides tracing, this stores the code in the global error record, so a null return from ctor
// still carries its reason.
int image_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// Reads eight bytes in the order top, right, bottom, left; the caller has checked the record's
// length.
frame_dimension read_frame(std::span<const uint8_t> rec, std::size_t at) {
  frame_dimension f;
  f.top = zuk::le::read16(rec, at);
  f.right = zuk::le::read16(rec, at + 2);
  f.bottom = zuk::le::read16(rec, at + 4);
  f.left = zuk::le::read16(rec, at + 6);
  return f;
}

// A zero in the record means no size was asked for, and becomes the same 0xFFFF marker that the
// size fields start with.
uint16_t unset_if_zero(uint16_t v) { return v == 0 ? 0xFFFF : v; }

// Percentages count nothing when measuring widths.
coord pixels_only(uint16_t v) { return (v & 0xC000) == 0x4000 || v == 0xFFFF ? 0 : static_cast<int16_t>(v); }

}  // namespace

// The list holds plain pointers, so an image dropped while still pending has to take itself out.
CImage::~CImage() {
  std::erase(rnm_glob->images, this);
}

// Either kind of pixmap is given the address of this image's canvas, so it must not be used once
// the image is gone.
std::unique_ptr<CPixmap> CImage::create_pixmap(const char* address) {
  if ((url_classify(address) & URL_VARIABLE) != 0) return CVarPixmap::ctor(address, &canvas);
  return CPixmap::ctor(address, &canvas);
}

std::unique_ptr<CImage> CImage::ctor(CPositioner* par_posr, int8_t nanch_flag) {
  record_last_object(clss);
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  const std::span<const uint8_t> rec(at, loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0);
  if (rec.size() < kImageFixed) {
    image_failed(RNM_ERR_LOADER);
    return nullptr;
  }
  auto self = rnm_alloc<CImage>();
  if (!self) return nullptr;
  self->CUnit::ctor(0, 0, alignTop, par_posr);
  self->anch_flag = nanch_flag;
  self->background = static_cast<Color>(rec[0]);
  self->margin = read_frame(rec, 1);
  self->padding = read_frame(rec, 9);
  self->req_width = unset_if_zero(zuk::le::read16(rec, 17));
  self->req_height = unset_if_zero(zuk::le::read16(rec, 19));
  // Both bytes are checked before the casts, so that no value beyond the last enumerator reaches
  // the layout code.
  if (rec[21] > alignCenter || rec[22] > alignBaseline) {
    image_failed(RNM_ERR_INIT);
    return nullptr;
  }
  self->halign = static_cast<HAlign>(rec[21]);
  self->img_valign = static_cast<VAlign>(rec[22]);

  bool pending = false;
  std::size_t pos = kImageFixed;
  // The first reference is the picture and must resolve to some text; the second is the one for
  // the selected state, and empty text there just leaves alt null. The references have variable
  // length, so pos moves on by what each one used.
  for (int which = 0; which < 2; ++which) {
    valref ref;
    const int used = read_valref(rec, pos, &ref);
    if (used < 0) {
      image_failed(used);
      return nullptr;
    }
    pos += static_cast<std::size_t>(used);
    auto text = VarlibValref(&ref, rnm_glob->scope);
    VarlibValrefFree(&ref);
    if (!text) {
      image_failed(RNM_ERR_VARLIB);
      return nullptr;
    }
    if (text->size() == 0) {
      if (which == 0) {
        image_failed(RNM_ERR_IMAGE_VAR_EMPTY);
        return nullptr;
      }
      break;
    }
    // The text lives only until the next resolution: keep a copy.
    const std::string address = text->str();
    auto pixmap = self->create_pixmap(address.c_str());
    if (!pixmap) return nullptr;
    if (pixmap->is_cached(1) == 0) pending = true;
    (which == 0 ? self->img : self->alt) = std::move(pixmap);
  }
  // One uncached picture is enough to postpone everything. The list gets a plain pointer while the
  // caller owns the image.
  if (pending) {
    rnm_glob->images.push_back(self.get());
    return self;
  }
  if (const int rc = self->final_ctor(1); rc < 0) {
    image_failed(rc);
    return nullptr;
  }
  return self;
}

int CImage::final_ctor(int /*init*/) {
  // Leaving the list comes first, so an image that fails below does not stay pending.
  std::erase(rnm_glob->images, this);
  if (const int rc = img->load_header(); rc < 0) return image_failed(rc);
  if (alt) {
    if (const int rc = alt->load_header(); rc < 0) return image_failed(rc);
    if (img->compare_with(*alt) == 0) {
      rnm_glob->err.set_resource_uri(img->get_uri());
      return image_failed(RNM_ERR_FOCUS_IMAGE);
    }
  }
  pic_w = img_w = img->get_width();
  pic_h = img_h = img->get_height();
  // init_canvas does nothing while x is -1, so a position is set before it is called. With the
  // margins at zero as well, the canvas gets the picture's full size.
  x = 0;
  y = 0;
  width = img_w;
  height = img_h;
  set_margins(0, 0, 0, 0);
  if (const int rc = init_canvas(img->get_bpp()); rc < 0) return image_failed(rc);
  // Pinned, because draw_alt frees an unpinned canvas once it is off the window, and the decoded
  // pixels would go with it.
  pin_canvas = 1;
  if (const int rc = load_image(*img); rc < 0) return image_failed(rc);
  set_baseline(static_cast<uint16_t>(img_h));
  set_valign(img_valign);
  set_xheight(0);
  width = img_w;
  height = img_h;
  return 0;
}

int CImage::load_image(CPixmap& pixmap) {
  // A cropped canvas keeps its full-size buffer: give it the full size back.
  canvas.w = pic_w;
  canvas.h = pic_h;
  if (const int rc = pixmap.load_image(); rc < 0) return image_failed(rc);
  // img_w and img_h must already hold the new shown size here; position sets them before it
  // reloads.
  if (crop != 0) {
    if (const int rc = HmiCanvCropImg(&canvas, img_w, img_h); rc < 0) {
      rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
      return image_failed(RNM_ERR_CANVAS);
    }
  }
  return 0;
}

// Works out the sides and the shown size, turns surplus space into margins, reloads the pixels if
// the cut changed, and then puts the image on a line that is closed at once. Vertical lengths are
// resolved against the screen height, horizontal ones against w.
int CImage::position(coord px, coord py, coord w) {
  const auto H = rnm_glob->scr_height;
  int mt = calculate_length_value(H, 0, margin.top);
  int mb = calculate_length_value(H, 0, margin.bottom);
  int pt = calculate_length_value(H, 0, padding.top);
  int pb = calculate_length_value(H, 0, padding.bottom);
  int ml = calculate_length_value(w, 0, margin.left);
  int mr = calculate_length_value(w, 0, margin.right);
  int pl = calculate_length_value(w, 0, padding.left);
  int pr = calculate_length_value(w, 0, padding.right);

  int iw = std::min<int>(calculate_length_value(w, pic_w, req_width), w);
  int ih = calculate_length_value(H, pic_h, req_height);
  const int was_crop = crop;
  crop = (iw < pic_w || ih < pic_h) ? 1 : 0;

  const int room = w - iw;
  // Here the picture and its sides fill the line or overflow it, so the four side values are
  // fitted to the room left beside the picture.
  if (room <= ml + pl + pr + mr) fit_sides(room, ml, pl, pr, mr);
  int left = ml + pl;
  int right = mr + pr;
  int top = mt + pt;
  int bottom = mb + pb;
  // The picture is not enlarged: a requested width beyond its own becomes margin, placed by the
  // alignment. With a request of 131 for a picture of 100, centring adds 15 on the right and 16 on
  // the left, so the odd pixel is not lost.
  if (const int d = iw - pic_w; d > 0) {
    iw = pic_w;
    if (halign == alignRight) {
      left += d;
    } else if (halign == alignCenter) {
      right += d / 2;
      left += d - d / 2;
    } else {
      right += d;
    }
  }
  // The same for height: a surplus of 5 with middle alignment puts 2 above and 3 below.
  if (const int d = ih - pic_h; d > 0) {
    ih = pic_h;
    if (img_valign == alignBottom || img_valign == alignBaseline) {
      top += d;
    } else if (img_valign == alignMiddle) {
      top += d / 2;
      bottom += d - d / 2;
    } else {
      bottom += d;
    }
  }
  set_margins(top, bottom, left, right);
  // Compared with the previous layout, before the fields are overwritten, so an unchanged size
  // costs no second decoding.
  const bool resized = iw != img_w || ih != img_h;
  img_w = iw;
  img_h = ih;
  if (has_canvas() && (resized || crop != was_crop)) {
    // Cut from the full picture, so that a wider line shows more of it.
    if (const int rc = load_image(selected != 0 && alt ? *alt : *img); rc < 0) return rc;
  }
  width = iw + left + right;
  height = ih + top + bottom;
  if (posr != nullptr) posr->set_new_format(halign, -1, -1);
  x = px;
  y = py;
  set_baseline(static_cast<uint16_t>(y + height));
  if (posr != nullptr) {
    const int rc = posr->add_unit(*this);
    if (rc < 0) return image_failed(rc);
    // Zero from add_unit is no success here: it is reported as a line width error.
    if (rc == 0) return image_failed(RNM_ERR_LINE_WIDTH);
    if (const int frc = posr->finalize(); frc < 0) return image_failed(frc);
  }
  // The box for the background and for hits leaves out the margins but keeps padding and surplus.
  // With a picture of 100, margins of 4 and paddings of 2, width is 112 and inner.width is 104.
  inner.x = x + ml;
  inner.y = y + mt;
  inner.width = iw + left + right - mr - ml;
  inner.height = ih + top + bottom - mb - mt;
  return y + height;
}

int CImage::min_max_width(::min_max_width& mmw) {
  mmw.br_before = 0;
  mmw.br_after = 0;
  mmw.min_width = 10;
  // Measured against the picture's own width, as no line width is known yet, and capped there
  // since the picture is not enlarged.
  const int shown = std::min<int>(calculate_length_value(pic_w, pic_w, req_width), pic_w);
  mmw.max_width = shown + pixels_only(margin.left) + pixels_only(margin.right) + pixels_only(padding.left) +
                  pixels_only(padding.right);
  return 0;
}

int CImage::draw(Color bgrnd, CDrawWin& win) {
  // The fill has to come before the picture is mapped, or it would cover it.
  if (background != bgrnd && background != COLOR_TRANSP) {
    if (const int rc = inner.fill(background, win); rc < 0) return image_failed(rc);
  }
  return CUnit::draw(bgrnd, win);
}

// Returns 0 for a hit and a miss alike; the answer is in out_focus, which stays untouched for
// other focus types or outside an anchor. The right and bottom edges are exclusive: a box at 4
// with width 104 takes 4 to 107.
int CImage::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  if (anch_flag == 0 || param.type != FOCUS_BY_COORD) return 0;
  coord lx = 0;
  coord ly = 0;
  win.local_pos(param.param.coord.x, param.param.coord.y, lx, ly);
  const bool hit = inner.x <= lx && lx < inner.x + inner.width && inner.y <= ly && ly < inner.y + inner.height;
  // The anchor reports its own focus element; a hit only needs to be non-null.
  if (out_focus != nullptr) *out_focus = hit ? reinterpret_cast<rnm_focus_element*>(this) : nullptr;
  return 0;
}

int CImage::select() {
  if (!alt) return 0;
  // The flag stays set after the reload, because position reads it to choose the picture to cut
  // again.
  selected = selected != 0 ? 0 : 1;
  return load_image(selected != 0 ? *alt : *img);
}

// A picture is never divided between lines, so the remainder is always empty.
int CImage::split_on_two(coord /*w*/, std::unique_ptr<CUnit>& rest) {
  rest.reset();
  return 0;
}

}  // namespace zuk::rnm
