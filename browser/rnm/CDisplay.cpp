/*
 * Builds a display screen by having screen_make run the general CScreen constructor on a CDisplay.
 */
#include "browser/rnm/CDisplay.h"

namespace zuk::rnm {

std::unique_ptr<CDisplay> CDisplay::ctor(coord width, coord height, uint8_t fill_scrprops) {
  return screen_make<CDisplay>(
      [&](CDisplay& self) { return self.CScreen::ctor(width, height, fill_scrprops, 1); });
}

}  // namespace zuk::rnm
