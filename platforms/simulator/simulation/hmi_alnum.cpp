// The alphanumeric text mode: text by line and column with control codes,
// drawn in the channel's current canvas and context with its own font.
#include <cstdint>
#include <cstring>
#include <string>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/simulator/simulation/optic_fonts.h"

namespace {

using zuk::sim::hmi_channel;

// Recovers the channel number from the element's position, so `ch` must point into the state's
// channel array.
int alnum_channel_id(const hmi_channel* ch) { return static_cast<int>(ch - zuk::sim::hmi_state().channels.data()); }

// The context to draw with: the channel's, with the text mode's font.
struct AlnumPen {
  Canvas* canvas;
  // A copy, so the font set here does not leak into the context the application draws with.
  GC gc;
  int cw = 0;  // cell of a space: width, line height, baseline
  int lh = 0;
  int b = 0;
  int wwidth = 0;
  int wheight = 0;
};

// Fails when the space character cannot be measured; the cell sizes are then still zero and the
// pen must not be used.
bool make_pen(hmi_channel& ch, AlnumPen& pen) {
  pen.canvas = zuk::sim::current_canvas(ch);
  // A context set in the output configuration takes precedence over the channel's own.
  GC* gc = ch.config.wgraphicContext != nullptr ? ch.config.wgraphicContext : &ch.gc;
  pen.gc = *gc;
  pen.gc.fontId = static_cast<std::int16_t>(ch.ADconfig.fontID);
  pen.wwidth = static_cast<int>(ch.config.wwidth);
  pen.wheight = static_cast<int>(ch.config.wheight);
  TextExtent ext{};
  if (hmiOpTextExtent(&pen.gc, " ", 1, &ext) != 0) return false;
  pen.cw = ext.w;
  pen.lh = ext.h;
  pen.b = ext.baseline;
  return true;
}

std::int16_t fill(AlnumPen& pen, int x, int y, int w, int h) {
  // Rows past 16 bits are below every canvas: nothing to clear there.
  if (y > 0x7FFF) y = 0x7FFF;
  // The background colour is put in the foreground of a second copy, so the pen still draws text
  // in its own colour.
  GC gc = pen.gc;
  gc.foreground = gc.background;
  gc.rectType = RectTypeFilled;
  return hmiOpDrawRect(pen.canvas, &gc, static_cast<Coord>(x), static_cast<Coord>(y), static_cast<Dimen>(w),
                       static_cast<Dimen>(h));
}

// Cells or, with a non-zero top byte, pixels.
int position(std::uint32_t value, int cell) {
  // With an 8-pixel cell, 3 gives 24 and 0x01000003 gives 3. The pixel form keeps only the low 16
  // bits.
  return (value >> 24) != 0 ? static_cast<int>(value & 0xFFFF) : static_cast<int>(value) * cell;
}

// Must list the same codes as the switch in hmiADDisplayText; otherwise centring would measure
// characters that are never drawn.
bool is_control(unsigned char c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 15; }

}  // namespace

// The pointer carries a number, not an address: 0 to 32 select a font directly, while
// HMI_AD_CURRENT_FONT or all bits set select the font defined last.
std::int16_t hmiADFont(std::uint32_t handle, const void* font) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  const auto value = reinterpret_cast<std::uintptr_t>(font);
  if (value == HMI_AD_CURRENT_FONT || value == UINTPTR_MAX)
    ch->ADconfig.fontID = static_cast<std::uint32_t>(zuk::sim::optic_fonts().last_defined_font_index);
  else if (value < 33)
    ch->ADconfig.fontID = static_cast<std::uint32_t>(value);
  else
    return HMI_ERR_OPTIC;
  return 0;
}

std::int16_t hmiADConfigRead(std::uint32_t handle, hmiADConfig_t* config) {
  if (config == nullptr) return ERR_SYS_RESOURCE_PB;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  *config = ch->ADconfig;
  return 0;
}

// Replaces the whole record, font number included; the next call that builds a pen picks it up.
std::int16_t hmiADConfigWrite(std::uint32_t handle, hmiADConfig_t* config) {
  if (config == nullptr) return ERR_SYS_RESOURCE_PB;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  ch->ADconfig = *config;
  return 0;
}

// The setting stays until changed, and codes 14 and 15 inside displayed text change the same flag.
std::int16_t hmiADAutoCentre(std::uint32_t handle, std::uint8_t activate) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  ch->center = activate;
  return 0;
}

std::int16_t hmiADSetForegroundColor(std::uint32_t handle, hmiColor_t color) {
  hmiOutputConfig_t cfg{};
  if (const std::int16_t rc = hmiOutputConfigRead(handle, &cfg); rc != 0) return rc;
  if (cfg.wgraphicContext == nullptr) return ERR_SYS_RESOURCE_PB;
  // `cfg` is a local copy, but its pointer leads to the context in use, so the colour takes effect
  // without writing the configuration back.
  cfg.wgraphicContext->foreground = color;
  return 0;
}

std::int16_t hmiADSetBackgroundColor(std::uint32_t handle, hmiColor_t color) {
  hmiOutputConfig_t cfg{};
  if (const std::int16_t rc = hmiOutputConfigRead(handle, &cfg); rc != 0) return rc;
  if (cfg.wgraphicContext == nullptr) return ERR_SYS_RESOURCE_PB;
  cfg.wgraphicContext->background = color;
  return 0;
}

std::int16_t hmiADClearLine(std::uint32_t handle, std::uint16_t line) {
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  AlnumPen pen{};
  if (!make_pen(*ch, pen)) return ERR_SYS_RESOURCE_PB;
  const std::int16_t rc = line == HMI_AD_ALL_LINES ? fill(pen, 0, 0, pen.wwidth, pen.wheight)
                                                   : fill(pen, 0, line * pen.lh, pen.wwidth, pen.lh);
  if (rc != 0) return ERR_SYS_RESOURCE_PB;
  update_window(alnum_channel_id(ch));
  return 0;
}

// Finds the starting point, moves it if centring is on, then draws one character at a time,
// wrapping at the right edge and going back to the top row when the next row would not fit. `y`
// holds the baseline, not the top of the row.
std::int16_t hmiADDisplayText(std::uint32_t handle, std::uint32_t line, std::uint32_t column, const char* text) {
  if (text == nullptr) return ERR_INVALID_PARAMETER;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  AlnumPen pen{};
  if (!make_pen(*ch, pen)) return HMI_ERR_OPTIC;
  // With height 64, rows of 16 and baseline 12 this is 76. Row 3 has its baseline at 60 and 60 +
  // 16 still fits; row 4 at 76 does not and wraps to 12.
  const int bottom = pen.wheight + pen.b;  // the last baseline row that fits

  int y = position(line, pen.lh) + pen.b;
  int x = position(column, pen.cw);
  // A start outside the window goes to the first column or the first row; it is not an error.
  if (x > pen.wwidth) x = 0;
  if (y > bottom) y = pen.b;

  const std::size_t n = std::strlen(text);
  if (ch->center) {
    // Centring needs the width of the whole text before drawing, so a first pass gathers the
    // characters that will be printed, without codes and escape marks.
    std::string shown;
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == HMI_DISPLAY_NEXT_CHARACTER) {
        // The character after the mark counts even if it is a control code; a mark at the very end
        // adds nothing, as in the drawing loop.
        if (++i < n) shown += text[i];
      } else if (!is_control(c)) {
        shown += static_cast<char>(c);
      }
    }
    TextExtent ext{};
    // The length parameter is a short, so longer text is measured by its first 32767 characters.
    const auto len = static_cast<short>(std::min<std::size_t>(shown.size(), 0x7FFF));
    if (hmiOpTextExtent(&pen.gc, shown.data(), len, &ext) != 0) return HMI_ERR_OPTIC;
    // A 40-pixel text in a 128-pixel window starts at 44. Text as wide as the window or wider
    // keeps the requested column.
    if (ext.w < pen.wwidth) x = (pen.wwidth - ext.w) / 2;
  }

  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    bool literal = false;
    if (c == HMI_DISPLAY_NEXT_CHARACTER) {
      if (++i >= n) break;
      c = static_cast<unsigned char>(text[i]);
      literal = true;
    }
    // An escaped character skips the switch and is drawn even if its value is a control code.
    if (!literal) {
      switch (c) {
        // Returns to the top left without clearing anything.
        case 9:
          x = 0;
          y = pen.b;
          continue;
        // Moves down one row and keeps the column.
        case 10:
          y += pen.lh;
          if (y + pen.lh > bottom) y = pen.b;
          continue;
        case 11:
          if (const std::int16_t rc = fill(pen, 0, y, pen.wwidth, pen.lh); rc != 0) return rc;
          x = 0;
          continue;
        case 12:
          if (const std::int16_t rc = fill(pen, 0, 0, pen.wwidth, bottom); rc != 0) return rc;
          x = 0;
          y = pen.b;
          continue;
        // The starting column is already fixed, so centring switched on or off here shows from the
        // next call on.
        case 14:
          ch->center = 1;
          continue;
        case 15:
          ch->center = 0;
          continue;
        default:
          break;
      }
    }
    const char one = static_cast<char>(c);
    TextExtent ext{};
    if (hmiOpTextExtent(&pen.gc, &one, 1, &ext) != 0) return HMI_ERR_OPTIC;
    // Each character is measured by itself, so the wrap also works with proportional fonts. It
    // comes before the drawing, so no character is split at the edge.
    if (x + ext.w > pen.wwidth) {
      x = 0;
      y += pen.lh;
      if (y + pen.lh > bottom) y = pen.b;
    }
    if (hmiOpDrawText(pen.canvas, &pen.gc, static_cast<Coord>(x), static_cast<Coord>(y), &one, 1) != 0)
      return HMI_ERR_OPTIC;
    x += ext.w;
  }
  update_window(alnum_channel_id(ch));
  return 0;
}
