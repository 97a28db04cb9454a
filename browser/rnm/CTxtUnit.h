// A run of single-byte text on a line: measured with the current font,
// split when wider than a whole line, drawn into its own canvas. The owner
// sets the text style before the unit measures or draws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser/rnm/CUnit.h"
#include "platforms/terminal/hmiopt/hmi_text.h"

namespace zuk::rnm {

class CTxtUnit : public CUnit {
 public:
  static constexpr Class clss{"CTxtUnit"};

  // A unit of `txt` (non-breaking spaces become spaces); with `txtunit` the
  // unit part and margins are copied from it. Null with the error recorded.
  static std::unique_ptr<CTxtUnit> ctor(std::string_view txt, const CTxtUnit* txtunit, uint16_t x_height,
                                        VAlign valign, CPositioner* posr);
  // A unit without text, for widgets.
  static std::unique_ptr<CTxtUnit> ctor2(coord fixed_width, uint16_t l_marg, uint16_t r_marg, uint16_t y_marg,
                                         uint16_t x_height, VAlign valign, CPositioner* posr);
  // The same on an instance a widget class made.
  void init2(coord fixed_width, uint16_t l_marg, uint16_t r_marg, uint16_t y_marg, uint16_t x_height,
             VAlign valign, CPositioner* posr);

  // Stores `txt` as is; measured again unless `fixd_size`. 0 or negative.
  int set_text(const char* txt, int fixd_size);
  void set_fixed_width(coord w) { fixed_width = w; }
  void set_fixed_height(coord h) { fixed_height = h; }
  void set_alignment(HAlign a) { align = a; }
  void set_transparency(uint8_t transp) { tranp_text = transp; }

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  // Whether a touch request falls on the unit.
  bool hit(const focus_param& param, const CDrawWin& win) const;
  int min_max_width(::min_max_width& mmw) override;
  int finalize() override;
  bool shows_nothing_at_end() const override {
    return compact_size == 0 && fixed_width == -1 && l_marg == 0 && r_marg == 0;
  }
  coord width_at_line_end() const override {
    return fixed_width != -1 ? fixed_width : static_cast<coord>(compact_width);
  }
  // Keeps the bytes that fit `w` (at least one) and cuts the text from the
  // next word on into `rest`; with nothing but blanks to cut, the unit
  // stays whole.
  int split_on_two(coord w, std::unique_ptr<CUnit>& rest) override;

  // The list this unit lives in, where a split puts its rest; not owned.
  drawable_list* owner = nullptr;
  // The unit whose text this one's was cut from, when that text was wider
  // than a line; null for a unit of its own. Only compared, never followed.
  const CTxtUnit* cut_of = nullptr;
  // Pieces were cut from this unit since its last layout.
  bool was_cut = false;

  std::string txt;
  uint16_t size = 0;
  uint16_t compact_size = 0;
  coord fixed_width = -1;
  coord fixed_height = -1;
  uint16_t compact_width = 0;
  // The size and width before the line's end trimmed its trailing blanks
  // (finalize), put back when the unit is laid out again.
  struct Whole {
    uint16_t size;
    coord width;
  };
  std::optional<Whole> before_trim;
  uint8_t rerender_text = 1;
  uint8_t tranp_text = 1;
  uint16_t l_marg = 0;
  uint16_t r_marg = 0;
  uint16_t y_margins = 0;
  HAlign align = alignAuto;

 private:
  // Laid out again, a unit takes back the text cut from it (the cuts behind
  // it in its list), so that it is cut for the line it meets now, as at its
  // first layout. 0 or negative.
  int take_back_cuts();
  void count_sizes();
  // Width, height and baseline of the first `n` bytes with the margins.
  int measure(std::size_t n, HmiTE& te) const;
};

// The extent of `size` bytes of `txt` with the margins added: 0 or -32907.
int get_txt_ext(const char* txt, int16_t size, HmiTE& te, uint16_t l_marg, uint16_t r_marg, uint16_t y_marg);

}  // namespace zuk::rnm
