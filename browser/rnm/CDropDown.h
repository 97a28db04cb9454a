// A drop-down: a one-line field showing its list variable's value, with a
// small down arrow at its right; entering it opens its list (a pop-up list
// box) over the screen, where an item is picked; submit or a pick closes
// it and writes the choice, cancel closes it without writing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CList.h"
#include "browser/rnm/CTxtUnit.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

// The arrow's bitmap file in the image storage and the arrow's size.
inline constexpr char DROPDOWN_ARROW_FILE[] = "scrl_lst.bmp";
inline constexpr coord DROPDOWN_ARROW = 9;
// The field's width when it shows nothing and has no width of its own.
inline constexpr coord DROPDOWN_EMPTY_WIDTH = 64;

class CDropDown : public CTxtUnit {
 public:
  static constexpr Class clss{"CDropDown"};

  CDropDown() = default;
  CDropDown(const CDropDown&) = delete;
  CDropDown& operator=(const CDropDown&) = delete;
  // Closes an open list; frees the arrow.
  ~CDropDown() override;

  // From the loader's current list record. Null with the error recorded
  // (-32910 when the arrow's bitmap cannot be read).
  static std::unique_ptr<CDropDown> ctor(CPositioner* par_posr);

  // The variable's text with the list's formatter; none with -32906 or
  // -32901 recorded.
  std::optional<std::string> get_txt() const;
  bool is_open() const { return list_box && list_box->is_open(); }

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;
  int finalize() override { return 0; }

  std::unique_ptr<CList> list_box;
  CTxtFormat* format = nullptr;
  rnm_list* list_fi = nullptr;
  HmiCanv dn_arrow{};
  coord arrow_h = DROPDOWN_ARROW;
  // The field's own size from the list's format (0xFFFF: none).
  uint16_t field_w = 0xFFFF;
  uint16_t field_h = 0xFFFF;
  // The window the open list is registered with; not owned.
  CDrawWin* owner_win = nullptr;

 private:
  // Opens the list over `win`; `root_frame` false when `win` is offset for
  // the field's block. 0 or a negative code.
  int open(CDrawWin& win, bool root_frame, rnm_focus_element** out_focus);
  // Submit or cancel passed to the list, which is then taken off the
  // window (which may be `win` itself: not used afterwards).
  int close(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus);
  int draw_field(CDrawWin& win);
  // The offset of the field's block in the screen.
  CRect origin() const;
};

}  // namespace zuk::rnm
