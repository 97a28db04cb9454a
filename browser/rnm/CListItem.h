// One line of a list box: an anchor around the item's text, as wide as the
// list, whose colours are inverted while the item is checked; the focus bar
// is a thin rectangle round it while its list is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "browser/rnm/CAnchor.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_list.h"

namespace zuk::rnm {

class CList;

class CListItem : public CDrawable {
 public:
  static constexpr Class clss{"CListItem"};

  CListItem() = default;
  CListItem(const CListItem&) = delete;
  CListItem& operator=(const CListItem&) = delete;
  ~CListItem() override;

  // The item `label` of `owner`, checked when it is one of the
  // ";"-separated values of `varval`; linked into the owner's items. Null
  // with the error recorded.
  static std::unique_ptr<CListItem> ctor(CList& owner, CPositioner* posr, std::string_view label,
                                         std::string_view varval);

  void select_item();
  void deselect_item() { item.checked = 0; }
  void revert_item();
  void reset_to_default() { item.checked = orig_checked; }
  void remove_focus() { focus_info.focused = 0; }
  // What the item held when its list was opened, kept and put back.
  void keep_open_state() { open_checked = static_cast<uint8_t>(item.checked); }
  void restore_open_state() { item.checked = open_checked; }

  coord get_left() const override;
  coord get_right() const override;
  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  // The item's rectangle is the anchor's, wherever its line put it.
  void sync_rect();

  std::unique_ptr<CAnchor> anchor;
  rnm_focus_element focus_info;
  rnm_list_item item;
  CList* owner = nullptr;
  uint8_t prev_checked = 0;
  uint8_t orig_checked = 0;
  uint8_t open_checked = 0;
  uint8_t multiple = 0;
};

}  // namespace zuk::rnm
