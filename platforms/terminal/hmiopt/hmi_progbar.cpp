/*
 * Paints a progress bar frame: a white background, a black border one dot thick, an optional line
 * of text and six pattern units side by side. The positions come from the geometry computed for
 * the display's resolution, and a negative result from a step ends the frame there. Pixels are
 * written with update 0; showing them is a separate entry in the table handed to the progress bar
 * code.
 */
#include "platforms/terminal/hmiopt/hmi_progbar.h"

#include <cstring>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "utils/common/progress_bar.h"

namespace {

int fill(int x, int y, int w, int h, Color c) {
  // An empty area counts as done. The check comes before the casts, where a negative size would
  // turn into a huge unsigned one.
  if (w < 1 || h < 1) return 0;
  return HmiGraphicPixelFill(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(w),
                             static_cast<uint32_t>(h), c, 0);
}

int draw_text(const ProgBarGeometry& g, const char* message) {
  char text[PROGBAR_TEXT_SIZE];
  std::strncpy(text, message, sizeof text - 1);
  // strncpy leaves no terminator when the message fills the buffer.
  text[sizeof text - 1] = '\0';
  auto len = static_cast<int16_t>(std::strlen(text));
  HmiTE te{};
  if (HmiTextExtent(text, len, &te) != 0) return -1;
  // The band is cleared across the full width, before the text is shortened, so nothing of a
  // longer earlier text remains beside it.
  if (const int rc = fill(0, g.band_y(te.h), g_HmiDisplayResolutionX, g.band_h(te.h), COLOR_WHITE); rc < 0) return rc;
  // Drops characters from the end until the text is narrower than the display: on 128 dots a text
  // of exactly 128 still loses one. If none fits, the band just stays blank.
  while (len > 0 && te.w >= g_HmiDisplayResolutionX) {
    --len;
    if (HmiTextExtent(text, len, &te) != 0) return -1;
  }
  if (len == 0) return 0;
  hmiOutputConfig_t config{};
  if (hmiOutputConfigRead(get_display_channel(), &config) != 0 || config.wcanvas == nullptr) return -1;
  if (HmiTextSetTextWriteMode(2) != 0 || HmiTextSetForeground(COLOR_BLACK) != 0 ||
      HmiTextSetBackground(COLOR_WHITE) != 0)
    return -1;
  // Centres the text: 100 dots on a 128-dot display start at 14. The row passed is the baseline's,
  // so a top row of 10 with baseline 8 gives 17.
  const int x = (g_HmiDisplayResolutionX - te.w) / 2;
  const int baseline_row = g.text_y(te.h) + te.baseline - 1;
  return hmiOpDrawText(config.wcanvas, g_HmiGraphicContext, static_cast<Coord>(x), static_cast<Coord>(baseline_row),
                       text, len) == 0
             ? 0
             : -1;
}

int draw_unit(const ProgBarGeometry& g, int unit, const UnitPattern& p) {
  for (int row = 0; row < g.unit_h; ++row)
    for (int col = 0; col < g.unit_w; ++col)
      if (const int rc = HmiGraphicPixelSet(static_cast<uint32_t>(g.unit_x(unit) + col),
                                            static_cast<uint32_t>(g.unit_y + row), p.color_at(row, col), 0);
          rc < 0)
        return rc;
  return 0;
}

int draw(const ProgBarFrame& frame) {
  const ProgBarGeometry g = progbar_geometry(g_HmiDisplayResolutionX, g_HmiDisplayResolutionY);
  // Without a full clear just the bar's rectangle is wiped; draw_text clears its own band.
  int rc = frame.full_clear ? fill(0, 0, g_HmiDisplayResolutionX, g_HmiDisplayResolutionY, COLOR_WHITE)
                            : fill(g.bar_x, g.bar_y, g.bar_w, g.bar_h, COLOR_WHITE);
  if (rc < 0) return rc;
  // x, y, width and height of the top, bottom, left and right edges.
  const int frame_lines[4][4] = {{g.bar_x, g.bar_y, g.bar_w, 1},
                                 {g.bar_x, g.bar_y + g.bar_h - 1, g.bar_w, 1},
                                 {g.bar_x, g.bar_y, 1, g.bar_h},
                                 {g.bar_x + g.bar_w - 1, g.bar_y, 1, g.bar_h}};
  for (const auto& l : frame_lines)
    if ((rc = fill(l[0], l[1], l[2], l[3], COLOR_BLACK)) < 0) return rc;
  if (frame.text != nullptr && (rc = draw_text(g, frame.text)) < 0) return rc;
  // The pattern covers six units from `pos`: at 3 the left piece is unit 3, the middle ones 4 to 7
  // and the right piece 8.
  if ((rc = draw_unit(g, frame.pos, frame.patterns->left)) < 0) return rc;
  for (int u = frame.pos + 1; u <= frame.pos + 4; ++u)
    if ((rc = draw_unit(g, u, frame.patterns->middle)) < 0) return rc;
  return draw_unit(g, frame.pos + 5, frame.patterns->right);
}

constexpr ProgBarDisplay kDisplay{GetTimeTicks, HmiGraphicGetColorDepth, draw, HmiGraphicDisplay};

}  // namespace

void hmi_progbar_install() { progbar_set_display(&kDisplay); }
