// Off-screen canvases: the renderer draws every screen into them and then
// maps them onto the display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "utils/common/error_codes.h"

// Refused images, format pairs and canvases (the renderer's invalid image).
inline constexpr int32_t HMI_CANV_ERR_IMAGE = COMMON_ERR_RUNTIME;

// Pixel rows top first, no padding. Depth 1: (w + 7) / 8 bytes a row, most
// significant bit leftmost, a set bit COLOR_BLACK; depth 8: one palette index
// a pixel; depth 24: three bytes a pixel, the first the colour.
struct HmiCanv {
  int16_t w = 0;
  int16_t h = 0;
  int16_t maxColor = 0;
  int16_t depth = 0;
  uint8_t* bm = nullptr;
  uint8_t* acb = nullptr;  // w x h alpha bytes, with acActivated
  unsigned acActivated : 1 = 0;
  unsigned system : 1 = 0;
};

struct drawing_pattern {
  uint8_t w;            // pixels a row
  uint8_t h;            // rows
  uint8_t pattern[16];  // rows of (w + 7) / 8 bytes, least significant bit first
};

enum BorderStyle { borderNone = 0, borderDotted = 1, borderDashed = 2, borderSolid = 3, borderDouble = 4 };

struct HmiTE;

// Depth 1, 8, 24, 33 (stored as 24) or 34 (24 with an opaque alpha plane);
// the bitmap starts as bytes 255. 0 or -34664.
int HmiCanvInit(HmiCanv* canvas, int16_t w, int16_t h, int16_t depth, int system);
int HmiCanvSet(HmiCanv* canvas, int16_t w, int16_t h, int16_t depth, int skip_valid, int system);
int HmiCanvFree(HmiCanv* canvas);
// The canvas's pixel rows (null before it is initialised).
uint8_t* HmiCanvGetBuff(HmiCanv* canvas);
// Whether the canvas has its pixel rows.
int HmiCanvInitiated(const HmiCanv* canvas);
void HmiCanvClear(HmiCanv* canvas, uint8_t byte);
void HmiCanvBmp(HmiCanv* canvas, const uint8_t* buffer);
int HmiCanvTE(const char* text, int16_t len, HmiTE* extent, int double_size);
int HmiCanvText(HmiCanv* canvas, int16_t x, int16_t y, const char* text, int16_t len, int double_size);
int HmiCanvPoint(HmiCanv* canvas, int16_t x, int16_t y, Color colour);
int HmiCanvRect(HmiCanv* canvas, int16_t x, int16_t y, int16_t w, int16_t h, Color colour,
                const drawing_pattern* pattern, int direct);
int HmiCanvHLine(HmiCanv* canvas, int16_t x, int16_t y, int16_t len, int16_t thick, int style, Color colour,
                 int direct);
int HmiCanvVLine(HmiCanv* canvas, int16_t x, int16_t y, int16_t len, int16_t thick, int style, Color colour,
                 int direct);
int HmiCanvReplColor(HmiCanv* canvas, Color from, Color to, int16_t x, int16_t y, int16_t w, int16_t h);
// Mono canvases only, else -1.
int HmiCanvInvColor(HmiCanv* canvas, int16_t x, int16_t y, int16_t w, int16_t h);
int HmiCanvCropImg(HmiCanv* canvas, int16_t w, int16_t h);
// t_color -1 copies every pixel; with direct the target is the screen.
int HmiMapCanv(const HmiCanv* src, int16_t sx, int16_t sy, int16_t w, int16_t h, HmiCanv* trg, int16_t x,
               int16_t y, int t_color, int direct);
int HmiMapCutCanv(const HmiCanv* src, int16_t x, int16_t y, HmiCanv* trg);
int block_map_canvas(const HmiCanv* src, int16_t sx, int16_t sy, int16_t w, int16_t h, HmiCanv* trg, int16_t x,
                     int16_t y);
int draw_solid_rect(HmiCanv* canvas, int16_t x, int16_t y, int16_t w, int16_t h, Color colour, int direct);
// Loads an image file (header: version, width and height u16 LE, depth).
int HmiFile2Canv(HmiCanv* canvas, const char* file_name);
// The platform's view of a canvas (pixels shared, not copied).
void CopyHmiCanvasToCanvas(const HmiCanv* from, Canvas* to);

namespace zuk::terminal {

// Bytes a row of a canvas.
int canvas_row_bytes(const HmiCanv& c);
// Reads an image of `size` bytes into a freed canvas as HmiFile2Canv does
// once the file is open; `read` copies n bytes from offset `at` (false on
// failure). 0 or a negative code (the canvas then freed).
using ImageReader = bool (*)(void* source, std::size_t at, uint8_t* dst, std::size_t n);
int canvas_from_image(HmiCanv& canvas, std::size_t size, ImageReader read, void* source);

}  // namespace zuk::terminal
