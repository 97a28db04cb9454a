// The canvas graphics library (hmiOp*): points, lines, rectangles and
// bitmap-font text on canvases of 1 or 8 bits per pixel, with a table of 32
// font slots. It knows no window: the display shows a channel's canvas when
// asked to repaint.
#pragma once

#include <cstdint>

using Color = std::uint8_t;  // a palette index
using Coord = std::int16_t;
using Dimen = std::int16_t;
using Unicode = std::uint16_t;

// Results (OpticError).
inline constexpr std::int16_t OPTIC_NO_ERROR = 0;
inline constexpr std::int16_t OPTIC_MEMORY_ERROR = -4658;
inline constexpr std::int16_t OPTIC_INVALID_PARAMETER = -4666;
inline constexpr std::int16_t OPTIC_INVALID_HEIGHT = -4668;
inline constexpr std::int16_t OPTIC_INVALID_COLOR = -4669;
inline constexpr std::int16_t OPTIC_INVALID_TEXT_DIRECTION = -4671;
inline constexpr std::int16_t OPTIC_INVALID_FONT = -4674;
inline constexpr std::int16_t OPTIC_INVALID_CHARACTER = -4675;

inline constexpr int OPTIC_FONT_SLOTS = 32;

enum TextMode : int { TextModeNormal = 0, TextModeImage = 1 };
enum TextDir : int { TextDirDefault = 0, TextDirRight = 1, TextDirLeft = 2, TextDirUp = 3, TextDirDown = 4 };
enum RectType : int { RectTypeEmpty = 0, RectTypeFilled = 1, RectTypeHollow = 2, RectTypeOutlined = 4 };
enum FontType : int { Uncompressed_Char = 0, Uncompressed_Unicode = 1 };

// Depth 8: one byte per pixel, row after row. Depth 1: most significant bit
// first, rows of (w + 7) / 8 bytes: pixel (x, y) is bit 7 - x % 8 of byte
// y * ((w + 7) / 8) + x / 8, the layout of the screens, the block copies and
// the platform layer's canvases. At widths that are multiples of 8 (every
// display mode) rows have no padding.
struct Canvas {
  Dimen w = 0;
  Dimen h = 0;
  std::int16_t maxColor = 0;  // palette size - 1; -1 for 256
  std::uint16_t depth = 0;    // 1 or 8
  std::uint8_t* bm = nullptr;
};

// Graphic context.
struct GC {
  void* extension = nullptr;
  Color foreground = 0;
  Color background = 0;
  Color tileBase = 0;
  Color underlineColor = 0;
  int textUnderline = 0;
  std::int16_t fontId = 0;
  TextMode textMode = TextModeNormal;
  TextDir textDir = TextDirDefault;
  RectType rectType = RectTypeEmpty;
  int border = 0;
};

struct CharMetrics {
  std::int16_t glyphWidth;
  std::int16_t glyphHeight;
  std::int16_t xOffset;
  std::int16_t yOffset;
  std::int16_t cellWidth;
  std::int16_t cellHeight;
};

struct CharInfo {
  const CharMetrics* metrics;
  const std::uint8_t* glyph;  // rows start on a new byte, depth bits a pixel
  Unicode overlay;            // code of a glyph drawn over this one, 0: none
  std::int16_t bytesPerRow;
};

struct KernInfo {
  Unicode c1;
  Unicode c2;
  std::int16_t adjust;
};

// How the printer scales a font's glyphs.
struct PrinterInfo {
  std::int16_t interLinearSpacing;
  std::int16_t widthRatio;
  std::int16_t heightRatio;
};

struct FontInfo {
  FontType type;
  int permanent;  // cannot be replaced in its slot
  char depth;     // bits per glyph pixel
  char direction; // TextDir
  std::int16_t charSpacing;
  std::int16_t baseline;  // rows from the cell top to the baseline
  std::int16_t maxWidth;
  std::int16_t maxHeight;
  Unicode minChar;
  Unicode maxChar;
  std::int16_t kernCount;
  const KernInfo* kernInfo;
  const CharInfo* charInfo;  // one per code from minChar to maxChar
  const char* notice;
  PrinterInfo printerInfo;
};

struct FontProp {
  int isUnicode;
  int permanent;
  int depth;
  int defaultDirection;
  std::int16_t charSpacing;
  std::int16_t maxCellWidth;
  std::int16_t maxCellHeight;
  Unicode minChar;
  Unicode maxChar;
  const char* notice;
};

struct CharProp {
  std::int16_t glyphWidth;
  std::int16_t glyphHeight;
  std::int16_t xOffset;
  std::int16_t yOffset;
  std::int16_t cellWidth;
  std::int16_t cellHeight;
  std::int16_t baseline;
};

struct TextBearing {
  Dimen left;
  Dimen right;
  Dimen top;
  Dimen bottom;
};

struct TextExtent {
  Dimen w;
  Dimen h;
  Dimen baseline;
  TextBearing bearing;
};

// The font table: slot fontId takes fontInfo (a FontInfo, not copied).
std::int16_t hmiOpDefineFont(short fontId, void* fontInfo);

std::int16_t hmiOpSetForeground(GC* gc, Color color);
std::int16_t hmiOpSetBackground(GC* gc, Color color);
std::int16_t hmiOpSetUnderlineColor(GC* gc, Color color);
std::int16_t hmiOpSetTextUnderline(GC* gc, int on);
std::int16_t hmiOpSetFont(GC* gc, short fontId);
std::int16_t hmiOpSetTextWriteMode(GC* gc, TextMode mode);

// Allocates a canvas and its zeroed memory: depth 1 for palettes of 1 or 2
// colours, 8 otherwise (0 stands for 256).
std::int16_t hmiOpCreateCanvas(Canvas** canvas, Dimen w, Dimen h, Color paletteSize);
// Fills `canvas` over the caller's memory, h rows of (w * depth + 7) / 8
// bytes: depth 1 for palettes of 1 to 3.
std::int16_t hmiOpDefineCanvas(Canvas* canvas, Dimen w, Dimen h, Color paletteSize, void* buffer);
// Frees a canvas made by hmiOpCreateCanvas; null is accepted.
std::int16_t hmiOpDisposeCanvas(Canvas* canvas);

std::int16_t hmiOpClearCanvas(Canvas* canvas, GC* gc);
std::int16_t hmiOpDrawPoint(Canvas* canvas, GC* gc, Coord x, Coord y);
std::int16_t hmiOpDrawLine(Canvas* canvas, GC* gc, Coord x1, Coord y1, Coord x2, Coord y2);
std::int16_t hmiOpDrawRect(Canvas* canvas, GC* gc, Coord x, Coord y, Dimen w, Dimen h);

std::int16_t hmiOpGetFontProp(GC* gc, FontProp* fontProp);
std::int16_t hmiOpGetCharProp(GC* gc, Unicode c, CharProp* charProp);
// `string` holds `strlen` character codes, not terminated.
std::int16_t hmiOpTextExtent(GC* gc, const char* string, short strlen, TextExtent* ext);
// (x, y) is the start of the baseline.
std::int16_t hmiOpDrawText(Canvas* canvas, GC* gc, Coord x, Coord y, const char* string, short strlen);
