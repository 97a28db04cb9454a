// A block of the flow layout: a rectangle with margins, padding and a
// background, holding its children in order and a line positioner of its
// own that breaks their inline content into lines. Built from the loader's
// records or empty by program.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CBgrndImage.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CUnit.h"
#include "browser/rnm/rnm_align.h"

namespace zuk::rnm {

struct frame_dimension {
  uint16_t top = 0;
  uint16_t bottom = 0;
  uint16_t right = 0;
  uint16_t left = 0;
};

class CBlock : public CDrawable {
 public:
  static constexpr Class clss{"CBlock"};

  CBlock();
  CBlock(const CBlock&) = delete;
  CBlock& operator=(const CBlock&) = delete;
  // The positioner, the background image, the children, then the adapter.
  ~CBlock() override;

  // The block of the loader's records and its children, on `par_posr`
  // (null for a screen's root block). With `objtype` LDR_UNKNOWN the block
  // reads its own record first. Null with the error recorded.
  static std::unique_ptr<CBlock> ctor(CPositioner* par_posr, ldr_obj_type objtype, HAlign par_halign,
                                      Color b_grnd);
  // An empty block made by program. Null with the error recorded.
  static std::unique_ptr<CBlock> ctor2(uint16_t width, uint16_t height, Color b_grnd, CPositioner* par_posr,
                                       uint8_t inline_flag);

  // Appends `elem` to the children. 0 or -32901.
  int add_element(std::unique_ptr<CDrawable> elem);
  void clear();
  void set_margins(const frame_dimension* nmargin, const frame_dimension* npadding,
                   const frame_dimension* nitem_margin);
  void set_inln_dimension(coord w, coord h);
  void clear_focus();
  // The layout; `content_only` keeps the block's own rectangle. The bottom
  // edge or a negative code.
  int layout(coord px, coord py, coord w, int content_only);
  Color get_background() const { return background; }

  coord get_left() const override { return x; }
  coord get_right() const override { return x + width; }
  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord w) override { return layout(px, py, w, 0); }
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  drawable_list items;
  CUnitAdapt uadapt;
  std::unique_ptr<CPositioner> posr;
  CPositioner* par_posr = nullptr;
  CDrawable* focused = nullptr;
  std::unique_ptr<CBgrndImage> bgrnd;
  Color background;
  uint16_t width_len = 0xFFFF;
  uint16_t height_len = 0xFFFF;
  frame_dimension margin;
  frame_dimension padding;
  frame_dimension item_margin;
  frame_dimension final_margin;
  CRect inner;
  // Where `inner` starts in the block: it follows the block when a line
  // moves an inline block to its final place.
  coord inner_dx = 0;
  coord inner_dy = 0;
  uint8_t is_empty = 1;
  coord content_bottom = 0;

 private:
  int read_record(CLoader& loader);
  int build_children(CLoader& loader, ldr_obj_type type, HAlign par_halign);
  std::unique_ptr<CDrawable> make_child(ldr_obj_type type, HAlign par_halign);
};

}  // namespace zuk::rnm
