// Copies between canvases and onto the screen.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platforms/terminal/hmiopt/hmi_canvas_pixels.h"
#include "platforms/terminal/hmiopt/hmi_display.h"

namespace {

using zuk::terminal::get_pixel;
using zuk::terminal::set_pixel;

// Holds what one pixel copy needs. The loops of HmiMapCanv set the four coordinates anew for each
// pixel, while src, trg and t_color stay the same for the whole copy.
struct pix_map_props {
  const HmiCanv* src;
  HmiCanv* trg;  // null: the screen
  int sx, sy;
  int tx, ty;
  int t_color;
};

// A canvas write reports 0 here; a screen write can fail, and its result then ends the caller's
// loop.
int put(pix_map_props& p, Color colour) {
  if (p.trg != nullptr) {
    set_pixel(*p.trg, p.tx, p.ty, colour);
    return 0;
  }
  return HmiGraphicPixelSet(static_cast<uint32_t>(p.tx), static_cast<uint32_t>(p.ty), colour, 0);
}

// Mono pixels read as COLOR_BLACK / COLOR_WHITE, 8-bit and 24-bit as their
// colour byte; the target takes the colour in its own format.
int map_pixel(pix_map_props& p) {
  const Color colour = get_pixel(*p.src, p.sx, p.sy);
  // A negative t_color leaves no pixel out. The comparison is with the colour get_pixel returns,
  // so for a mono source the key has to be COLOR_BLACK or COLOR_WHITE. A skipped pixel counts as
  // success, so the loop goes on.
  if (p.t_color >= 0 && colour == p.t_color) return 0;
  return put(p, colour);
}

// Fails at the first pixel, so a refused pair of depths leaves the target untouched.
int map_invalid(pix_map_props&) { return HMI_CANV_ERR_IMAGE; }

using pix_map_fn = int (*)(pix_map_props&);
// Indexed by (target depth / 8) | ((source depth / 8) << 1).
constexpr std::array<pix_map_fn, 8> pix_map_table = {
    map_pixel,     // mono to mono
    map_pixel,     // mono to 8-bit
    map_invalid,   // 8-bit to mono
    map_pixel,     // 8-bit to 8-bit
    map_invalid,   //
    map_invalid,   //
    map_invalid,   // 24-bit to mono
    map_pixel,     // 24-bit to 8-bit or the screen
};

int screen_depth() { return HmiGraphicGetColorDepth(); }

// An 8-bit picture onto the 8-bit screen, its pixels of colour `key` left
// out: the screen's block under it read, the picture laid over it and the
// block written back, rather than a platform call per pixel. The area is
// clipped to both already.
int map_keyed_to_screen(const HmiCanv& src, int sx, int sy, int w, int h, int x, int y, int key) {
  std::vector<uint8_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const auto uw = static_cast<uint32_t>(w);
  const auto uh = static_cast<uint32_t>(h);
  // A failed read returns before anything is written, so the screen keeps its content.
  if (const int rc = HmiGraphicBLTRead(block.data(), uw, uh, 0, 0, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                       uw, uh);
      rc != 0)
    return rc;
  // Source rows lie canvas_row_bytes apart, while rows of the block are packed w bytes apart; the
  // two must not be mixed.
  const std::size_t stride = static_cast<std::size_t>(zuk::terminal::canvas_row_bytes(src));
  for (int r = 0; r < h; ++r) {
    const uint8_t* from = src.bm + static_cast<std::size_t>(sy + r) * stride + static_cast<std::size_t>(sx);
    uint8_t* to = block.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
    // Bytes equal to the key keep what was read from the screen. A key outside 0 to 255 matches no
    // byte.
    for (int c = 0; c < w; ++c)
      if (from[c] != key) to[c] = from[c];
  }
  return HmiGraphicBLTWrite(static_cast<uint32_t>(x), static_cast<uint32_t>(y), block.data(), uw, uh, 0, 0, uw, uh, 0,
                            8);
}

}  // namespace

// Copies between canvases of equal depth without looking at colours. Positions below 0 are
// refused, not clipped, so HmiMapCanv clips before it calls; the right and bottom edges are cut
// here.
int block_map_canvas(const HmiCanv* src, int16_t sx, int16_t sy, int16_t w, int16_t h, HmiCanv* trg, int16_t x,
                     int16_t y) {
  if (src == nullptr || trg == nullptr || src->bm == nullptr || trg->bm == nullptr || src->depth != trg->depth)
    return HMI_CANV_ERR_IMAGE;
  if (sx < 0 || sy < 0 || x < 0 || y < 0) return HMI_CANV_ERR_IMAGE;
  // Never outside either bitmap.
  const int cw = std::min({static_cast<int>(w), src->w - sx, trg->w - x});
  const int ch = std::min({static_cast<int>(h), src->h - sy, trg->h - y});
  if (cw < 1 || ch < 1) return 0;
  if (src->depth == 1) {
    // The source column counts in whole bytes: the bits of sx below 8 are
    // not used.
    const int from_bit = sx / 8 * 8;
    // With sx 13, from_bit is 8, so target column x receives source column 8.
    const int bits = std::min(cw, src->w - from_bit);
    for (int r = 0; r < ch; ++r)
      for (int c = 0; c < bits; ++c) {
        const uint8_t byte = src->bm[zuk::terminal::pixel_offset(*src, from_bit + c, sy + r)];
        // The leftmost pixel is the high bit of its byte: column 10 is in byte 1 under mask 0x20.
        // A set bit is black.
        const bool black = (byte & (0x80u >> ((from_bit + c) % 8))) != 0;
        uint8_t& t = trg->bm[zuk::terminal::pixel_offset(*trg, x + c, y + r)];
        const auto bit = static_cast<uint8_t>(0x80u >> ((x + c) % 8));
        // Changes one bit and keeps its neighbours, so x need not lie on a byte boundary.
        t = black ? static_cast<uint8_t>(t | bit) : static_cast<uint8_t>(t & ~bit);
      }
    return 0;
  }
  const std::size_t px = src->depth == 8 ? 1 : 3;
  // Whole rows are copied, with all three bytes of a 24-bit pixel. memcpy requires that source and
  // target bytes do not overlap.
  for (int r = 0; r < ch; ++r)
    std::memcpy(trg->bm + zuk::terminal::pixel_offset(*trg, x, y + r), src->bm + zuk::terminal::pixel_offset(*src, sx, sy + r),
                px * static_cast<std::size_t>(cw));
  return 0;
}

// Clips the area, then takes the quickest way that fits: to the screen a block write, a keyed
// block or single pixels; to a canvas block_map_canvas or a routine from pix_map_table. An error
// in the pixel loops stops the copy, and pixels already written stay.
int HmiMapCanv(const HmiCanv* src, int16_t sx16, int16_t sy16, int16_t w16, int16_t h16, HmiCanv* trg, int16_t x16,
               int16_t y16, int t_color, int direct) {
  if (src == nullptr || src->bm == nullptr) return HMI_CANV_ERR_IMAGE;
  // With direct set, trg is not used and may be null.
  if (!direct && (trg == nullptr || trg->bm == nullptr)) return HMI_CANV_ERR_IMAGE;
  int sx = sx16, sy = sy16, w = w16, h = h16, x = x16, y = y16;
  const int tw = direct ? g_HmiDisplayResolutionX : trg->w;
  const int th = direct ? g_HmiDisplayResolutionY : trg->h;
  // Clip to the target and to the source.
  if (x < 0) { sx -= x; w += x; x = 0; }
  // What lies above the target is cut from the source too: y -5, sy 0, h 20 become y 0, sy 5, h
  // 15.
  if (y < 0) { sy -= y; h += y; y = 0; }
  // A source start left of the picture moves the target instead: sx -4, x 0, w 20 become sx 0, x
  // 4, w 16. x can only grow here, so it stays at 0 or above.
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  // A start beyond an edge makes w or h zero or negative, and the call then returns 0 without
  // drawing. The same happens on the screen while its resolution is still 0.
  w = std::min({w, tw - x, src->w - sx});
  h = std::min({h, th - y, src->h - sy});
  if (w < 1 || h < 1) return 0;

  if (direct) {
    const bool alpha = src->acActivated && src->acb != nullptr;
    // Equal depth, no key and no alpha: the bitmap goes out in one call, with sx and sy as the
    // offset into it.
    if (t_color == -1 && src->depth == screen_depth() && !alpha && src->depth != 24)
      return HmiGraphicBLTWrite(static_cast<uint32_t>(x), static_cast<uint32_t>(y), src->bm,
                                static_cast<uint32_t>(src->w), static_cast<uint32_t>(src->h),
                                static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), static_cast<uint32_t>(w),
                                static_cast<uint32_t>(h), 0, src->depth);
    // Without alpha, an 8-bit picture gets this far only if t_color is not -1, as the block write
    // above has taken the other case.
    if (!alpha && src->depth == 8 && screen_depth() == 8)
      return map_keyed_to_screen(*src, sx, sy, w, h, x, y, t_color);
    pix_map_props p{src, nullptr, 0, 0, 0, 0, t_color};
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        p.sx = sx + c;
        p.sy = sy + r;
        p.tx = x + c;
        p.ty = y + r;
        // acb is indexed with src->w entries to a row, not by canvas_row_bytes. On this path
        // t_color is not compared and a failing pixel does not end the copy.
        if (alpha) {
          const std::size_t at = static_cast<std::size_t>(p.sy) * static_cast<std::size_t>(src->w) +
                                 static_cast<std::size_t>(p.sx);
          HmiGraphicPixelSetWithAlphaChanel(static_cast<uint32_t>(p.tx), static_cast<uint32_t>(p.ty),
                                            get_pixel(*src, p.sx, p.sy), src->acb[at]);
          continue;
        }
        if (const int rc = map_pixel(p); rc != 0) return rc;
      }
    return 0;
  }

  if (t_color == -1 && src->depth == trg->depth)
    return block_map_canvas(src, static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(w),
                            static_cast<int16_t>(h), trg, static_cast<int16_t>(x), static_cast<int16_t>(y));
  // 8-bit to mono gives 0 | (1 << 1) = 2, which is refused; 24-bit to 8-bit gives 1 | (3 << 1) =
  // 7, which is map_pixel.
  const std::size_t index = static_cast<std::size_t>((trg->depth / 8) | ((src->depth / 8) << 1));
  const pix_map_fn routine = index < pix_map_table.size() ? pix_map_table[index] : map_invalid;
  pix_map_props p{src, trg, 0, 0, 0, 0, t_color};
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      p.sx = sx + c;
      p.sy = sy + r;
      p.tx = x + c;
      p.ty = y + r;
      if (const int rc = routine(p); rc != 0) return rc;
    }
  return 0;
}

// Fills trg from its top left corner with the part of src that starts at x, y. A negative start
// counts as 0, and target pixels that src does not reach keep their content. A missing canvas or
// bitmap gives 0, not an error as in HmiMapCanv.
int HmiMapCutCanv(const HmiCanv* src, int16_t x16, int16_t y16, HmiCanv* trg) {
  if (src == nullptr || trg == nullptr || src->bm == nullptr || trg->bm == nullptr) return 0;
  const int x = std::max<int>(x16, 0);
  const int y = std::max<int>(y16, 0);
  // A start beyond the source gives a negative width, and the loops do not run.
  const int w = std::min<int>(trg->w, src->w - x);
  const int h = std::min<int>(trg->h, src->h - y);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // get_pixel returns a single byte, so a 24-bit pixel is copied directly to keep all three.
      if (src->depth == 24 && trg->depth == 24) {
        std::memcpy(trg->bm + zuk::terminal::pixel_offset(*trg, c, r),
                    src->bm + zuk::terminal::pixel_offset(*src, x + c, y + r), 3);
      } else {
        set_pixel(*trg, c, r, get_pixel(*src, x + c, y + r));
      }
    }
  return 0;
}
