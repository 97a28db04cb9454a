// A picture laid out as an inline unit, optionally with a second picture
// shown while it is selected. Pictures not yet cached leave the image
// pending in the renderer's list until the screen has fetched them.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CPixmap.h"
#include "browser/rnm/CUnit.h"
#include "browser/rnm/rnm_focus.h"

namespace zuk::rnm {

class CImage : public CUnit {
 public:
  static constexpr Class clss{"CImage"};

  // Leaves the pending list.
  ~CImage() override;

  // From the loader's current record. Null with the error recorded.
  static std::unique_ptr<CImage> ctor(CPositioner* par_posr, int8_t anch_flag);

  // Reads the pictures' headers and pixels. 0 or a negative code.
  int final_ctor(int init);
  // A variable picture for a variable address, else a cached one.
  std::unique_ptr<CPixmap> create_pixmap(const char* address);
  // The pixels of `pixmap` into the canvas, cropped to the shown size.
  int load_image(CPixmap& pixmap);

  coord get_left() const override { return x; }
  coord get_right() const override { return x + width; }
  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;
  int split_on_two(coord w, std::unique_ptr<CUnit>& rest) override;

  HAlign halign = alignLeft;
  VAlign img_valign = alignTop;
  Color background = COLOR_TRANSP;
  int8_t anch_flag = 0;
  std::unique_ptr<CPixmap> img;
  std::unique_ptr<CPixmap> alt;
  // The shown size after layout.
  coord img_w = 0;
  coord img_h = 0;
  // The picture's own size: each layout starts from it, so a crop does not
  // outlive a wider line.
  coord pic_w = 0;
  coord pic_h = 0;
  uint16_t req_width = 0xFFFF;
  uint16_t req_height = 0xFFFF;
  frame_dimension margin{};
  frame_dimension padding{};
  CRect inner;
  int crop = 0;
};

}  // namespace zuk::rnm
