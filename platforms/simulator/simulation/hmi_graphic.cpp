// Graphic output of the display channels: whole screens, pixels, block
// copies and the switch between 1-bit and 8-bit modes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/canvas_draw.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_state.h"

namespace {

using zuk::sim::hmi_channel;

// Valid only for a pointer into the state's own channel array, which is what display_channel
// returns.
int channel_id(const hmi_channel* ch) { return static_cast<int>(ch - zuk::sim::hmi_state().channels.data()); }

std::size_t screen_size(const Canvas& c) {
  return static_cast<std::size_t>(c.depth) * static_cast<std::size_t>(c.w) / 8 * static_cast<std::size_t>(c.h);
}

// The signs are checked before the casts, because a negative side would otherwise turn into a
// large unsigned number that a caller's size could match.
bool whole_screen(const Canvas& c, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  return x == 0 && y == 0 && c.w >= 0 && c.h >= 0 && w == static_cast<std::uint32_t>(c.w) &&
         h == static_cast<std::uint32_t>(c.h);
}

// A bitmap in the layout of a screen of its depth: rows of (w * depth + 7) / 8
// bytes, 1-bit pixels most significant bit first.
struct Bitmap {
  // Borrowed, not owned: the buffer must outlive the Bitmap. The const methods can still write
  // through it.
  std::uint8_t* bytes;
  std::uint32_t w;
  std::uint32_t h;
  int depth;

  std::size_t row_bytes() const { return (static_cast<std::size_t>(w) * static_cast<std::size_t>(depth) + 7) / 8; }
  // Coordinates are 64 bits wide so that the sum of two 32-bit values, as copy_block forms them,
  // cannot wrap back inside the bitmap.
  bool inside(std::uint64_t x, std::uint64_t y) const { return x < w && y < h; }
  std::uint8_t get(std::uint64_t x, std::uint64_t y) const {
    // Pixels outside read as 0, so a block that runs over the edge of its source is filled up with
    // zeros.
    if (!inside(x, y)) return 0;
    const std::uint8_t* row = bytes + y * row_bytes();
    if (depth == 8) return row[x];
    // For x = 10 this takes byte 1 and shifts it right by 7 - 2 = 5, which brings the third bit
    // from the left down to bit 0.
    return static_cast<std::uint8_t>((row[x / 8] >> (7 - x % 8)) & 1u);
  }
  void set(std::uint64_t x, std::uint64_t y, std::uint8_t v) const {
    if (!inside(x, y)) return;
    std::uint8_t* row = bytes + y * row_bytes();
    if (depth == 8) {
      row[x] = v;
      return;
    }
    // For x = 10 the mask is 0x80 >> 2 = 0x20 in byte 1. The other seven pixels of the byte keep
    // their values, and any nonzero v sets the pixel.
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    row[x / 8] = static_cast<std::uint8_t>(v ? row[x / 8] | mask : row[x / 8] & ~mask);
  }
};

// Any depth other than 8 is treated as 1-bit. A negative side becomes 0, which puts every pixel
// outside and turns reads and writes into no-ops.
Bitmap screen_bitmap(Canvas& c) {
  return Bitmap{c.bm, static_cast<std::uint32_t>(std::max<int>(c.w, 0)), static_cast<std::uint32_t>(std::max<int>(c.h, 0)),
                c.depth == 8 ? 8 : 1};
}

// Copies w x h pixels, pixel by pixel; the loop covers only what can land
// inside the target, since nothing outside it is written.
void copy_block(const Bitmap& from, std::uint64_t fx, std::uint64_t fy, const Bitmap& to, std::uint64_t tx,
                std::uint64_t ty, std::uint64_t w, std::uint64_t h) {
  // This must precede the subtractions below, which are unsigned and would wrap for a start beyond
  // the target. With a target 128 wide, tx = 120 and w = 20, the width is then cut to 8.
  if (tx >= to.w || ty >= to.h) return;
  w = std::min<std::uint64_t>(w, to.w - tx);
  h = std::min<std::uint64_t>(h, to.h - ty);
  for (std::uint64_t r = 0; r < h; ++r)
    for (std::uint64_t c = 0; c < w; ++c) to.set(tx + c, ty + r, from.get(fx + c, fy + r));
}

// Values that do not fit a positive signed 16-bit number become -1 instead of being narrowed to
// some unrelated coordinate: 0x7FFF passes unchanged, 0x8000 gives -1.
Coord coord(std::uint32_t v) { return v > 0x7FFF ? Coord{-1} : static_cast<Coord>(v); }

}  // namespace

// Replaces the whole current canvas and repaints at once; a part of the screen is refused with
// HMI_ERR_COORDS. The source must hold as many bytes as screen_size gives, since its length is not
// passed.
std::int16_t hmiGraphicDataWrite(std::uint32_t handle, const void* source, std::uint32_t x, std::uint32_t y,
                                 std::uint32_t width, std::uint32_t height) {
  if (source == nullptr) return ERR_INVALID_PARAMETER;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  Canvas* canvas = zuk::sim::current_canvas(*ch);
  if (!whole_screen(*canvas, x, y, width, height)) return HMI_ERR_COORDS;
  if (canvas->bm == nullptr) return ERR_SYS_RESOURCE_PB;
  std::memcpy(canvas->bm, source, screen_size(*canvas));
  update_window(channel_id(ch));
  return 0;
}

std::int16_t hmiGraphicDataRead(std::uint32_t handle, void* dest, std::uint32_t x, std::uint32_t y,
                                std::uint32_t width, std::uint32_t height) {
  if (dest == nullptr) return ERR_INVALID_PARAMETER;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  Canvas* canvas = zuk::sim::current_canvas(*ch);
  if (!whole_screen(*canvas, x, y, width, height)) return HMI_ERR_COORDS;
  // Both sides are rounded up to multiples of 8 before the sizes are compared. At 1 bit, 128 x 64
  // needs 1024 bytes and passes, while 128 x 60 is rounded to 1024 against a canvas of 960 and is
  // refused. The 64-bit arithmetic keeps the product from wrapping.
  const std::uint64_t rounded = (std::uint64_t{width} + 7) / 8 * 8 * ((std::uint64_t{height} + 7) / 8 * 8) *
                                canvas->depth / 8;
  if (rounded > screen_size(*canvas)) return HMI_ERR_COORDS;
  if (canvas->bm == nullptr) return ERR_SYS_RESOURCE_PB;
  std::memcpy(dest, canvas->bm, screen_size(*canvas));
  return 0;
}

// Draws nothing itself: it shows what earlier calls left in the canvas, such as hmiGraphicBLTWrite
// or pixel calls made without update.
std::int16_t hmiGraphicWrite(std::uint32_t handle) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  update_window(channel_id(ch));
  return 0;
}

std::int16_t hmiGraphicPixelSet(std::uint32_t handle, std::uint32_t x, std::uint32_t y, Color color,
                                std::uint8_t update) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  // A temporary context carries the colour, so the channel's own context keeps its foreground.
  GC gc{};
  gc.foreground = color;
  const std::int16_t rc = hmiOpDrawPoint(zuk::sim::current_canvas(*ch), &gc, coord(x), coord(y));
  if (update) update_window(channel_id(ch));
  return rc;
}

// Fills a rectangle cut to the canvas. An empty rectangle succeeds without drawing, yet still
// repaints when update is set.
std::int16_t hmiGraphicPixelFill(std::uint32_t handle, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                 std::uint32_t height, Color color, std::uint8_t update) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  Canvas* canvas = zuk::sim::current_canvas(*ch);
  if (width > 0 && height > 0) {
    GC gc{};
    gc.foreground = color;
    // Every point fails alike or not at all; the first one tells.
    if (const std::int16_t rc = hmiOpDrawPoint(canvas, &gc, coord(x), coord(y)); rc != 0) return rc;
    // Points outside the canvas are skipped, so only the inside is walked.
    const std::uint64_t x_end = std::min<std::uint64_t>(std::uint64_t{x} + width, static_cast<std::uint64_t>(std::max<int>(canvas->w, 0)));
    // Widening before the addition keeps y + height from wrapping. For y = 60, height = 10 and a
    // canvas 64 high, the end is 64, so rows 60 to 63 are filled.
    const std::uint64_t y_end = std::min<std::uint64_t>(std::uint64_t{y} + height, static_cast<std::uint64_t>(std::max<int>(canvas->h, 0)));
    // The ends are exclusive, so a start on or past the right or bottom edge leaves nothing to
    // fill.
    if (x < x_end && y < y_end) zuk::sim::fill_clipped(*canvas, x, y, x_end, y_end, color);
  }
  if (update) update_window(channel_id(ch));
  return 0;
}

// Copies a block from the caller's bitmap to the canvas without repainting; hmiGraphicWrite makes
// it visible. The source has no depth of its own and is read in the canvas's current depth, with
// src_width fixing its row length. The last two parameters have no effect.
std::int16_t hmiGraphicBLTWrite(std::uint32_t handle, std::uint32_t dst_x, std::uint32_t dst_y, const void* src_ptr,
                                std::uint32_t src_width, std::uint32_t src_height, std::uint32_t src_x,
                                std::uint32_t src_y, std::uint32_t cpy_width, std::uint32_t cpy_height,
                                std::uint8_t, std::uint8_t) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  if (src_ptr == nullptr) return ERR_INVALID_PARAMETER;
  Canvas* canvas = zuk::sim::current_canvas(*ch);
  if (canvas->bm == nullptr) return ERR_SYS_RESOURCE_PB;
  const Bitmap screen = screen_bitmap(*canvas);
  // The source is only read.
  const Bitmap source{const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(src_ptr)), src_width, src_height,
                      screen.depth};
  copy_block(source, src_x, src_y, screen, dst_x, dst_y, cpy_width, cpy_height);
  return 0;
}

// The reverse of hmiGraphicBLTWrite, with the target laid out in the canvas's depth. Parts of the
// block beyond the canvas arrive as zeros, parts beyond the target are dropped, and target pixels
// outside the block are left alone.
std::int16_t hmiGraphicBLTRead(std::uint32_t handle, void* dst_ptr, std::uint32_t dst_width, std::uint32_t dst_height,
                               std::uint32_t dst_x, std::uint32_t dst_y, std::uint32_t src_x, std::uint32_t src_y,
                               std::uint32_t cpy_width, std::uint32_t cpy_height, std::uint8_t) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  if (dst_ptr == nullptr) return ERR_INVALID_PARAMETER;
  Canvas* canvas = zuk::sim::current_canvas(*ch);
  if (canvas->bm == nullptr) return ERR_SYS_RESOURCE_PB;
  const Bitmap screen = screen_bitmap(*canvas);
  const Bitmap target{static_cast<std::uint8_t*>(dst_ptr), dst_width, dst_height, screen.depth};
  copy_block(screen, src_x, src_y, target, dst_x, dst_y, cpy_width, cpy_height);
  return 0;
}

// Looks for a mode of the wanted depth and rebuilds the channel around it. Every refusal comes
// before the first change, so a failed call leaves the current mode working.
std::int16_t hmiGraphicBppSet(std::uint32_t handle, hmiBpp_t bpp) {
  if (bpp != HMI_BPP_1 && bpp != HMI_BPP_8) return ERR_INVALID_PARAMETER;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  const auto id = static_cast<std::size_t>(channel_id(ch));
  const int depth = bpp == HMI_BPP_8 ? 8 : 1;
  if (etl.pmode_cur[id] == nullptr || etl.pscreen_cur[id] == nullptr) return HMI_ERR_DEVICE_TYPE;
  // Asking for the depth already in use succeeds without clearing the screen or resetting the
  // configuration.
  if (etl.pmode_cur[id]->bpp == depth) return 0;
  mode_ist* mode = nullptr;
  for (mode_ist* m : etl.pscreen_cur[id]->pmode)
    if (m != nullptr && m->bpp == depth) {
      mode = m;
      break;
    }
  if (mode == nullptr) return HMI_ERR_DEVICE_TYPE;

  etl.pmode_cur[id] = mode;
  // Old pixels would be misread in the new depth, so they are wiped. The vector keeps the size
  // init_hmi gave it, enough for any mode of this screen.
  std::fill(ch->memory.begin(), ch->memory.end(), std::uint8_t{0});
  ch->canvas = Canvas{static_cast<Dimen>(mode->w), static_cast<Dimen>(mode->h), static_cast<std::int16_t>(mode->maxcolor),
                      static_cast<std::uint16_t>(mode->bpp), ch->memory.data()};
  ch->gc = GC{};
  // The defaults swap with the depth: 0 on 255 in 8-bit modes, 1 on 0 in 1-bit modes.
  ch->gc.foreground = depth == 8 ? 0 : 1;
  ch->gc.background = depth == 8 ? 255 : 0;
  ch->gc.textMode = TextModeImage;
  hmiOutputConfig_t& cfg = ch->config;
  // The configuration returns to its defaults, so a canvas or context installed by
  // hmiOutputConfigWrite is replaced by the built-in one and must be set again.
  cfg.fields = cfg.errorField = cfg.deviceType = cfg.deviceId = cfg.wx = cfg.wy = 0;
  cfg.contrast = cfg.backlight = 100;
  cfg.wwidth = static_cast<std::uint32_t>(mode->w);
  cfg.wheight = static_cast<std::uint32_t>(mode->h);
  cfg.wcanvas = &ch->canvas;
  cfg.wgraphicContext = &ch->gc;
  return 0;
}

std::int16_t hmiGraphicBppGetInfo(std::uint32_t handle, hmiBppInfo_t* bpp_info_p) {
  if (bpp_info_p == nullptr) return ERR_INVALID_PARAMETER;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  const auto id = static_cast<std::size_t>(channel_id(ch));
  const screen_ist* screen = etl.pscreen_cur[id];
  // What is supported follows from the screen's maxbpp, while the current depth comes from the
  // active mode; without a screen or mode, the 1-bit answer is given.
  const std::uint32_t supported = screen != nullptr && screen->maxbpp == 8 ? 3 : 1;
  bpp_info_p->hmi_supported = supported;
  bpp_info_p->dev_supported = supported;
  bpp_info_p->current = etl.pmode_cur[id] != nullptr && etl.pmode_cur[id]->bpp == 8 ? HMI_BPP_8 : HMI_BPP_1;
  return 0;
}
