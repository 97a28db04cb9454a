// A run of text in one text format, cut into text units (a word with the
// spaces behind it each) that the paragraph's positioner flows onto lines.
// A format with a width or a height gives the text a box of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/CTxtFormat.h"

namespace zuk::rnm {

class CPositioner;

class CFormattedText : public CDrawable {
 public:
  static constexpr Class clss{"CFormattedText"};

  CFormattedText() { inln = 1; }
  ~CFormattedText() override;

  // From the loader's current text record when `load_flag`, else empty.
  // Null with the error recorded.
  static std::unique_ptr<CFormattedText> ctor(CPositioner* posr, int load_flag, int8_t anch_flag);
  // An empty text in a copy of `format`. Null with the error recorded.
  static std::unique_ptr<CFormattedText> ctor2(CPositioner* posr, int8_t anch_flag, const CTxtFormat& format);

  // Cuts `text` into units and appends them. 0 or a negative code.
  int add_text(std::string_view text);
  void remove_text();
  int add_text_unit(std::string_view text, uint8_t br);
  // The widths of a plain text without making units. 0 or negative.
  int text_min_max_width(std::string_view text, ::min_max_width& mmw);
  void set_format(const CTxtFormat& nformat) { format = nformat; }
  void pin_to_line();

  coord get_left() const override;
  coord get_right() const override;
  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  drawable_list units;
  CPositioner* posr = nullptr;
  CTxtFormat format;
  int8_t anch_flag = 0;
  std::unique_ptr<CBlock> block;

 protected:
  // The box when the format gives a size. 0 or the recorded code.
  int make_box();
  // The list new units go to.
  drawable_list& unit_list() { return block ? block->items : units; }
};

}  // namespace zuk::rnm
