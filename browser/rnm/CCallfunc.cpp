/*
 * Reads the function index of a function-call screen and stores it in the render context.
 */
#include "browser/rnm/CCallfunc.h"

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"

namespace zuk::rnm {

std::unique_ptr<CCallfunc> CCallfunc::ctor(uint8_t fill_scrprops) {
  return screen_make<CCallfunc>([&](CCallfunc& self) { return self.CScreen::ctor(0, 0, fill_scrprops, 1); });
}

int CCallfunc::load_screen_specific() {
  rnm_cx* cx = nullptr;
  CLoader* loader = nullptr;
  if (const int rc = kind_record(cx, loader); rc < 0) return rc;
  const auto index = scr_read_callfunc(loader->screen_image());
  // The context is written only after a successful read, so a bad record leaves the name
  // unchanged.
  if (!index) return rnm_reader_code(index.error());
  cx->customScrProps.callfunc.name = *index;
  return 0;
}

}  // namespace zuk::rnm
