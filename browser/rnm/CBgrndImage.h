// A background image of a screen or a block: its description read from the
// compiled screen, its picture decoded into a canvas of its own once cached,
// and tiled over a window or a rectangle.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CPixmap.h"
#include "browser/rnm/rnm_class.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "browser/rnm/rnm_coord.h"

namespace zuk::rnm {

class CDrawWin;
class CRect;

enum BackgoundRepeat : uint8_t {
  bckgrndRepeat = 0,
  bckgrndRepeatX = 1,
  bckgrndRepeatY = 2,
  bckgrndNoRepeat = 3,
};

enum BackgroundAttachment : uint8_t {
  bckgrndScroll = 0,
  bckgrndFixed = 1,
};

class CBgrndImage {
 public:
  static constexpr Class clss{"CBgrndImage"};

  CBgrndImage() = default;
  CBgrndImage(const CBgrndImage&) = delete;
  CBgrndImage& operator=(const CBgrndImage&) = delete;
  // Leaves the waiting list and frees the canvas.
  ~CBgrndImage();

  // Reads the description at `pnt` (address, repeat byte and, for a screen,
  // the attachment byte) and advances `pnt` past it; `end` bounds the read.
  static std::unique_ptr<CBgrndImage> ctor(int scr_flag, const uint8_t*& pnt, const uint8_t* end);

  // Decodes the picture. 0 or a negative code.
  int final_ctor();
  int draw(CDrawWin& win);
  int draw_alt(const CRect& rect, CDrawWin& win);
  int is_set() const { return img != nullptr ? 1 : 0; }
  int load_image() { return img != nullptr ? img->load_image() : 0; }

  std::unique_ptr<CPixmap> img;
  coord img_w = 0;
  coord img_h = 0;
  BackgoundRepeat repeat = bckgrndRepeat;
  BackgroundAttachment attach = bckgrndScroll;
  HmiCanv canvas{};

 private:
  int tile(CDrawWin& win, int x0, int y0, int right, int bottom, bool cut);
};

}  // namespace zuk::rnm
