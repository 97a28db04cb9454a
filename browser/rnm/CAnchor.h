// A link around inline content: the children are laid out on the
// paragraph's lines (or in a box of their own when a size is given) and the
// whole is one focusable element carrying the link's address.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CTxtFormat.h"
#include "browser/rnm/rnm_focus.h"

namespace zuk::rnm {

class CAnchor : public CDrawable {
 public:
  static constexpr Class clss{"CAnchor"};

  CAnchor();
  CAnchor(const CAnchor&) = delete;
  CAnchor& operator=(const CAnchor&) = delete;
  // Releases the link reference, the box and the children.
  ~CAnchor() override;

  // The anchor of the loader's current record and its children. Null with
  // the error recorded.
  static std::unique_ptr<CAnchor> ctor(CPositioner* par_posr);
  // An anchor around one text `label` in `format`; `uri` may be null.
  static std::unique_ptr<CAnchor> ctor2(CPositioner* par_posr, CTxtFormat& format, const char* uri,
                                        std::string_view label);

  coord get_left() const override;
  coord get_right() const override;
  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  rnm_focus_element focus_info;
  Color background;
  uint16_t width_len = 0xFFFF;
  uint16_t height_len = 0xFFFF;
  frame_dimension margin{};
  frame_dimension padding{};
  CPositioner* posr = nullptr;
  CPositioner* first_line = nullptr;
  CPositioner* last_line = nullptr;
  std::unique_ptr<CBlock> block;
  drawable_list objs;

 private:
  // The positioner the children are placed on.
  CPositioner* child_posr() const;
  int add_child(std::unique_ptr<CDrawable> child);
  int build_children(CLoader& loader);
};

}  // namespace zuk::rnm
