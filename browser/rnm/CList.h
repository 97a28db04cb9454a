// A list box: the items of a list control as lines of text in a framed,
// scrollable window with a scroll bar, a focus bar the keys and touches
// move while the list is open, and one (single choice) or any number of
// checked items, written joined by ";" to the variable on submit. The same
// class is the drop-down's pop-up list ("overlapping"), drawn over the
// screen while open.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CScroller.h"
#include "browser/rnm/CTxtFormat.h"
#include "browser/rnm/rnm_list.h"
#include "varlib/logic/valref.h"

namespace zuk::rnm {

class CListItem;

// Width of the scroll bar at the list's right edge.
inline constexpr coord LIST_SCRL_WIDTH = 10;

class CList : public CDrawable {
 public:
  static constexpr Class clss{"CList"};

  CList();
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() override;

  // From the loader's current list record. Null with the error recorded.
  static std::unique_ptr<CList> ctor(CPositioner* par_posr);
  // From the list record `bin` (after its tag); `overlapping` for a pop-up.
  static std::unique_ptr<CList> ctor2(CPositioner* par_posr, std::span<const uint8_t> bin, uint8_t overlapping);

  // The variable of `fields` as text through its formatter, read in
  // `scope`; none with -32906 or -32901 recorded.
  static std::optional<std::string> var_text(const rnm_list& fields, tml_scope* scope);
  // Writes the checked values to the variable. 0, -32906 or -32901.
  int finalize();
  void deselect_all();
  void auto_select();
  // Places the pop-up next to the field `head_box` in `win`.
  void set_pos(const CDrawable& head_box, CDrawWin& win);
  int get_max_frame() const { return border.width > border_infocus.width ? border.width : border_infocus.width; }
  coord get_real_width() const;
  // The own window inside the frame, in `parent`. 0 or -32901.
  int set_frame(CDrawWin& parent);
  // 1 when the list is open.
  bool is_open() const { return focus_info.inner_nav != 0; }
  coord line_height() const { return line_h; }

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  std::unique_ptr<CDrawWin> win;
  rnm_focus_element focus_info;
  rnm_list list;
  CTxtFormat format;
  CTxtFormat format_infocus;
  border_prop border;
  border_prop border_infocus;
  valref value;
  std::unique_ptr<CBlock> block;
  int8_t rows = 0;
  uint8_t overlapping = 0;
  uint8_t scrolling = 0;
  coord items = 0;
  uint8_t empty = 0;
  uint8_t init_flag = 0;
  coord content_h = 0;
  CListItem* focused = nullptr;
  std::unique_ptr<CScroller> up_scrl;
  std::unique_ptr<CScroller> dn_scrl;
  CPositioner* posr = nullptr;
  // How far the items are scrolled up in the window, in pixels.
  coord scroll_y = 0;

 private:
  int read_record(std::span<const uint8_t> bin);
  int create_items();
  int create_single_item(std::string_view label, std::string_view varval);
  // 1 when a touch fell on an arrow, else 0; negative on failure.
  int navigate(focus_param& param, CDrawWin& parent);
  int scroll(focus_param& param);
  int move_bar(focus_direction dir);
  // Opens the list, noting what each item holds for a cancel.
  void mark_open();
  // Moves the focus bar to `item`.
  void focus_item(CListItem* item);
  void scroll_by(int dy);
  void show_focused();
  coord items_height() const;
  int draw_scroll_bar(CDrawWin& parent);
  CListItem* item_at(std::size_t i) const;

  coord line_h = 0;
};

}  // namespace zuk::rnm
