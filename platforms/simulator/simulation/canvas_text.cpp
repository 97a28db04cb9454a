// Fonts and text: properties, extents and drawing with bitmap glyphs.
#include <algorithm>
#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/canvas_draw.h"
#include "platforms/simulator/simulation/optic_fonts.h"

namespace {

// Answers questions about bitmap fonts and draws strings with them, the font being found through
// the context's fontId. Measuring and drawing walk the string alike: look the character up,
// advance by its cell and the font's spacing along the text direction, then add the kerning of the
// pair. Measuring writes its result only when the whole string has passed, while drawing paints as
// it goes, so an error at a later character leaves the earlier ones on the canvas. Pixels go
// through put_point and fill_rect, which clip, so text may start or end outside the canvas.
bool horizontal(int dir) { return dir == TextDirRight || dir == TextDirLeft; }

// The usable font of a context: a filled slot with a character font.
const FontInfo* text_font(const GC& gc) {
  const FontInfo* font = zuk::sim::optic_font(gc.fontId);
  // Refused for measuring and drawing only; the two property calls ask optic_font directly and
  // still answer for such a font.
  if (font == nullptr || font->type == Uncompressed_Unicode) return nullptr;
  return font;
}

// The result may be no known direction; the switches of the callers reject that.
int text_direction(const GC& gc, const FontInfo& font) {
  return gc.textDir == TextDirDefault ? static_cast<int>(font.direction) : static_cast<int>(gc.textDir);
}

const CharInfo* char_info(const FontInfo& font, unsigned code) {
  if (code < font.minChar || code > font.maxChar || font.charInfo == nullptr) return nullptr;
  // The table starts at minChar, so with minChar 32 code 65 is entry 33. An entry without metrics
  // counts as missing, which lets callers use metrics without a test.
  const CharInfo* info = &font.charInfo[code - font.minChar];
  return info->metrics != nullptr ? info : nullptr;
}

// Kerning applies only in the font's own direction. Codes are compared as
// the unsigned bytes they are.
int kerning(const FontInfo& font, int dir, unsigned c1, unsigned c2) {
  if (dir != font.direction || font.kernInfo == nullptr) return 0;
  for (int i = 0; i < font.kernCount; ++i) {
    const KernInfo& k = font.kernInfo[i];
    if (k.c1 == c1 && k.c2 == c2) return k.adjust;
  }
  return 0;
}

// Through unsigned char, since a plain char may be signed: byte 0xE9 must give 233, not a huge
// number outside every font.
unsigned code_at(const char* s, int i) { return static_cast<unsigned char>(s[i]); }

void draw_glyph(Canvas& canvas, const GC& gc, const FontInfo& font, const CharInfo& ch, int x, int t) {
  const CharMetrics& m = *ch.metrics;
  const int depth = font.depth;
  // Pixels never straddle bytes: depths 1, 2, 4 and 8.
  if (ch.glyph == nullptr || depth < 1 || depth > 8 || 8 % depth != 0) return;
  // Only the glyph is left out; hmiOpDrawText goes on and still returns success, unlike
  // hmiOpDrawLine, which reports the colour.
  if (zuk::sim::colour_above(canvas, gc.foreground)) return;
  for (int r = 0; r < m.glyphHeight; ++r) {
    const std::uint8_t* row = ch.glyph + static_cast<std::ptrdiff_t>(r) * ch.bytesPerRow;
    for (int c = 0; c < m.glyphWidth; ++c) {
      const int bit = c * depth;
      const unsigned byte = row[bit / 8];
      // The leftmost pixel is in the high bits. At depth 2, column 5 starts at bit 10, so it is in
      // byte 1, shifted down by 8 - 2 - 2 = 4. Any value but 0 is drawn in the plain foreground.
      const unsigned value = (byte >> (8 - depth - bit % 8)) & ((1u << depth) - 1u);
      if (value != 0) zuk::sim::put_point(canvas, x + c + m.xOffset, t + r + m.yOffset, gc.foreground);
    }
  }
}

}  // namespace

std::int16_t hmiOpGetFontProp(GC* gc, FontProp* fontProp) {
  if (gc == nullptr || fontProp == nullptr) return OPTIC_INVALID_PARAMETER;
  const FontInfo* font = zuk::sim::optic_font(gc->fontId);
  if (font == nullptr) return OPTIC_INVALID_FONT;
  *fontProp = FontProp{font->type == Uncompressed_Unicode, font->permanent, font->depth, font->direction,
                       font->charSpacing, font->maxWidth, font->maxHeight, font->minChar, font->maxChar,
                       font->notice};
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpGetCharProp(GC* gc, Unicode c, CharProp* charProp) {
  if (gc == nullptr || charProp == nullptr) return OPTIC_INVALID_PARAMETER;
  const FontInfo* font = zuk::sim::optic_font(gc->fontId);
  if (font == nullptr) return OPTIC_INVALID_FONT;
  const CharInfo* ch = char_info(*font, c);
  if (ch == nullptr) return OPTIC_INVALID_CHARACTER;
  const CharMetrics& m = *ch->metrics;
  *charProp = CharProp{m.glyphWidth, m.glyphHeight, m.xOffset, m.yOffset, m.cellWidth, m.cellHeight, font->baseline};
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpTextExtent(GC* gc, const char* string, short strlen, TextExtent* ext) {
  if (gc == nullptr || ext == nullptr || strlen < 0 || (strlen > 0 && string == nullptr))
    return OPTIC_INVALID_PARAMETER;
  const FontInfo* font = text_font(*gc);
  if (font == nullptr) return OPTIC_INVALID_FONT;
  const int dir = text_direction(*gc, *font);
  int w = 0, h = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  const int last = strlen - 1;
  for (int i = 0; i < strlen; ++i) {
    const CharInfo* ch = char_info(*font, code_at(string, i));
    if (ch == nullptr) return OPTIC_INVALID_CHARACTER;
    const CharMetrics& m = *ch->metrics;
    // Space between the glyph and the far edge of its cell: cell 8, glyph 5 and offset 1 leave 2.
    // A glyph that overhangs its cell gives a negative number.
    const int rb = m.cellWidth - m.glyphWidth - m.xOffset;
    const int bb = m.cellHeight - m.glyphHeight - m.yOffset;
    const bool first = i == 0;
    // A single character counts as the first only, so the bearing at the far end stays 0.
    const bool end = !first && i == last;
    switch (dir) {
      case TextDirRight:
        if (first) left = m.xOffset;
        if (end) right = rb;
        break;
      case TextDirLeft:
        if (first) right = rb;
        if (end) left = m.xOffset;
        break;
      case TextDirDown:
        if (first) top = m.yOffset;
        if (end) bottom = bb;
        break;
      case TextDirUp:
        if (first) bottom = bb;
        if (end) top = m.yOffset;
        break;
      default:
        return OPTIC_INVALID_TEXT_DIRECTION;
    }
    if (horizontal(dir)) {
      h = std::max(h, static_cast<int>(m.cellHeight));
      // Spacing follows the last character too: three cells of 8 with spacing 1 make 27.
      w += m.cellWidth + font->charSpacing;
      // Across the text direction the bearings start at 0 and only fall, so they show the largest
      // overhang, or 0 if no glyph leaves its cell.
      top = std::min(top, static_cast<int>(m.yOffset));
      bottom = std::min(bottom, bb);
    } else {
      h += m.cellHeight + font->charSpacing;
      w = std::max(w, static_cast<int>(m.cellWidth));
      left = std::min(left, static_cast<int>(m.xOffset));
      right = std::min(right, rb);
    }
    if (i >= 1) {
      const int kern = kerning(*font, dir, code_at(string, i - 1), code_at(string, i));
      (horizontal(dir) ? w : h) += kern;
    }
  }
  *ext = TextExtent{static_cast<Dimen>(w), static_cast<Dimen>(h), font->baseline,
                    TextBearing{static_cast<Dimen>(left), static_cast<Dimen>(right), static_cast<Dimen>(top),
                                static_cast<Dimen>(bottom)}};
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpDrawText(Canvas* canvas, GC* gc, Coord x, Coord y, const char* string, short strlen) {
  if (const std::int16_t rc = zuk::sim::check_canvas(canvas, gc); rc != 0) return rc;
  if (strlen < 0 || (strlen > 0 && string == nullptr)) return OPTIC_INVALID_PARAMETER;
  const FontInfo* font = text_font(*gc);
  if (font == nullptr) return OPTIC_INVALID_FONT;
  // Comes before the direction is checked, so an empty string succeeds even with an unknown
  // direction.
  if (strlen == 0) return OPTIC_NO_ERROR;
  const CharInfo* first = char_info(*font, code_at(string, 0));
  if (first == nullptr) return OPTIC_INVALID_CHARACTER;

  const int dir = text_direction(*gc, *font);
  int px = x;
  // y names the last row above the baseline offset: with y 20 and baseline 10 the cell starts at
  // row 11, and the underline, at pt + baseline, falls on row 21.
  int pt = y - font->baseline + 1;  // top of the cell
  int step = 1;
  switch (dir) {
    case TextDirRight:
    case TextDirDown:
      break;
    case TextDirLeft:
      // px is the left edge of a cell, so the first one is moved back to end just before x: with x
      // 100 and width 8 it covers columns 92 to 99.
      px -= first->metrics->cellWidth;
      step = -1;
      break;
    case TextDirUp:
      pt -= first->metrics->cellHeight;
      step = -1;
      break;
    default:
      return OPTIC_INVALID_TEXT_DIRECTION;
  }

  for (int i = 0; i < strlen; ++i) {
    const CharInfo* ch = char_info(*font, code_at(string, i));
    if (ch == nullptr) return OPTIC_INVALID_CHARACTER;
    const CharMetrics* m = ch->metrics;
    // Must precede the glyphs, or it would erase them. The spacing between cells is not filled.
    if (gc->textMode == TextModeImage) zuk::sim::fill_rect(*canvas, px, pt, m->cellWidth, m->cellHeight, gc->background);
    draw_glyph(*canvas, *gc, *font, *ch, px, pt);
    if (ch->overlay != 0) {
      const CharInfo* over = char_info(*font, ch->overlay);
      if (over == nullptr) return OPTIC_INVALID_FONT;
      draw_glyph(*canvas, *gc, *font, *over, px, pt);
      // From here the overlay's cell, not the base character's, sets the underline's length and
      // the advance.
      m = over->metrics;
    }
    if (gc->textUnderline && !zuk::sim::colour_above(*canvas, gc->underlineColor)) {
      for (int c = 0; c < m->cellWidth; ++c) zuk::sim::put_point(*canvas, px + c, pt + font->baseline, gc->underlineColor);
    }
    if (horizontal(dir))
      px += (m->cellWidth + font->charSpacing) * step;
    else
      pt += (m->cellHeight + font->charSpacing) * step;
    if (i >= 1) {
      // Scaled by step as the advance is, so a negative adjustment shortens the move in either
      // direction.
      const int kern = kerning(*font, dir, code_at(string, i - 1), code_at(string, i)) * step;
      (horizontal(dir) ? px : pt) += kern;
    }
  }
  return OPTIC_NO_ERROR;
}
