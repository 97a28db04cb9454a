#include "browser/rnm/CDisplay.h"

namespace zuk::rnm {

std::unique_ptr<CDisplay> CDisplay::ctor(int16_t width, int16_t height, uint8_t fill_scrprops) {
  return screen_make<CDisplay>(
      [&](CDisplay& self) { return self.CScreen::ctor(width, height, fill_scrprops, 1); });
}

}  // namespace zuk::rnm
