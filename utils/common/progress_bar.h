// The progress bar shown while the browser is busy (loading, compiling,
// configuring, cutting logs): a message above a framed bar in which a block
// of six units moves to and fro.
//
// This part keeps the bar's state, its time limit and its message, and
// describes each drawing as a ProgBarFrame. The pixels are put on the screen
// by the display layer, which installs a ProgBarDisplay; until then nothing
// is drawn and the bar does not move.
#pragma once

#include <cstdint>

#include "utils/common/progress_bar_patterns.h"

inline constexpr int PROGBAR_TEXT_SIZE = 32;
// Redraws closer together than this many platform ticks are skipped.
inline constexpr uint32_t PROGBAR_MIN_TICKS = 25;
// The block moves over units 0..13: it is six units wide.
inline constexpr int PROGBAR_BLOCK_UNITS = 6;
inline constexpr int PROGBAR_UNITS = 14;

struct ProgBar {
  int pos = 0;                            // unit of the block's left end
  int step = 1;                           // +1 or -1
  char text[PROGBAR_TEXT_SIZE] = "Init";  // the message last shown
  const PatternSet* patterns = nullptr;   // chosen at the first draw
  uint32_t last_ticks = 0;                // platform ticks of the last drawing

  void reset() { *this = ProgBar{}; }
};

// The one bar.
extern ProgBar progbar;

// What one drawing puts on the screen, in this order: the white clear, the
// bar's frame, the message when given, the block's units.
struct ProgBarFrame {
  bool full_clear;             // the whole screen, else only the bar's rectangle
  const char* text;            // the message to draw (progbar.text), or nullptr
  int pos;                     // left end at unit pos, middle pos+1..pos+4, right end pos+5
  const PatternSet* patterns;  // the set of the display's depth
};

// Where things go on a display of `width` x `height` pixels.
struct ProgBarGeometry {
  int bar_x, bar_y;  // the frame, 1-pixel black lines on white
  int bar_w = 115, bar_h = 9;
  int unit_x0, unit_y;  // unit u covers x unit_x0 + 8u .. +7, y unit_y .. +4
  int unit_w = 8, unit_h = 5;

  int unit_x(int unit) const { return unit_x0 + unit_w * unit; }
  // The white band cleared before a message of `text_h` pixels is drawn:
  // text_h + 1 rows ending 4 rows above the bar.
  int band_y(int text_h) const { return bar_y - 4 - (text_h + 1); }
  int band_h(int text_h) const { return text_h + 1; }
  // The message's top row.
  int text_y(int text_h) const { return bar_y - 5 - text_h; }
};

ProgBarGeometry progbar_geometry(int width, int height);

// The display layer's side.
struct ProgBarDisplay {
  uint32_t (*ticks)();                     // the platform tick count
  int (*color_depth)();                    // bits per pixel: 1, 8 or 24
  int (*draw)(const ProgBarFrame& frame);  // negative on failure, which ends the drawing
  int (*show)();                           // puts the display buffer on the screen
};

// Installs `display` (nullptr removes it) and returns the previous one.
const ProgBarDisplay* progbar_set_display(const ProgBarDisplay* display);

// Clears the whole screen and draws the bar with the message held in the
// system-scope variable `var_name`.
void progress_bar(const char* var_name);
// Advances the bar, clearing only its area; the message is drawn again only
// when it changed.
void progress_bar_refresh(const char* var_name);

// Draws unless the current service turned progress messages off
// (cvbr.msg.enable readable and not "yes").
void pbar(const char* var_name, int refresh);

// One drawing, when the time limit allows it: 0, or the failing drawing
// call's result.
int progress_bar_info(const char* var_name, char is_refresh);
