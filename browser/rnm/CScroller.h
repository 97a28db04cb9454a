// A scroll arrow of a display screen or a list: a small picture at a fixed
// place of a window, active while the content can scroll that way, that
// the user can touch to scroll. Both pictures come from one bitmap file of
// the image storage, cut out where the terminal model's table says.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "browser/rnm/CInline.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/terminal/terminfo/terminal_info.h"

namespace zuk::rnm {

struct scrl_config {
  scrl_type type;
  const char* fname;
  uint16_t x, y;
  uint16_t x_alt, y_alt;
  uint16_t w, h;
  int16_t transp_color;
  int16_t x_scr, y_scr;
  uint8_t pinned;
};

inline constexpr std::array<scrl_config, 2> scrl_config_color{{
    {SCRL_UP, "scroll.bmp", 0, 0, 12, 0, 11, 14, -1, -28, -16, 0},
    {SCRL_DOWN, "scroll.bmp", 0, 16, 12, 16, 11, 14, -1, -16, -16, 0},
}};
inline constexpr std::array<scrl_config, 2> scrl_config_mono{{
    {SCRL_UP, "scrl_mn.bmp", 0, 0, 12, 0, 11, 14, -1, -28, -16, 0},
    {SCRL_DOWN, "scrl_mn.bmp", 0, 16, 12, 16, 11, 14, -1, -16, -16, 0},
}};
inline constexpr std::array<scrl_config, 4> scrl_config_simple{{
    {SCRL_UP, "scrl_sm.bmp", 0, 0, 8, 0, 8, 3, 0, -9, 1, 0},
    {SCRL_DOWN, "scrl_sm.bmp", 0, 4, 8, 4, 8, 3, 0, -9, -4, 0},
    {SCRL_LIST_UP, "scrl_lst.bmp", 11, 1, 1, 1, 9, 9, -1, -9, 0, 1},
    {SCRL_LIST_DOWN, "scrl_lst.bmp", 11, 11, 1, 11, 9, 9, -1, -9, -9, 1},
}};

// The row an arrow of `type` takes on this terminal.
const scrl_config& scrl_config_for(scrl_type type);

class CScroller : public CInline {
 public:
  static constexpr Class clss{"CScroller"};

  CScroller() = default;
  // Frees the inactive picture.
  ~CScroller() override;

  // Reads the arrow's bitmap and cuts out both pictures. Null with the
  // error recorded (-32911 with the platform code for the bitmap).
  static std::unique_ptr<CScroller> ctor(scrl_type type);

  // Places the arrow in `win` by its configured place.
  void set_position(const CRect& win);
  // 0 when the window shows the content's end in the arrow's direction.
  int is_active(const CDrawWin& win) const;

  coord get_left() const override { return 0; }
  coord get_right() const override { return 0; }
  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord, coord, coord) override { return 0; }
  void update_global_pos(coord, coord) override {}
  int8_t unset_old_focus(CDrawable*, CDrawable*) override { return 0; }
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int min_max_width(::min_max_width&) override { return 0; }

  scrl_type type = SCRL_UP;
  int16_t transp_color = -1;
  coord x_pos = 0;
  coord y_pos = 0;
  rnm_focus_element focus_info;
  HmiCanv alt_canv{};
  uint8_t pinned = 0;
  uint8_t locked = 0;
};

}  // namespace zuk::rnm
