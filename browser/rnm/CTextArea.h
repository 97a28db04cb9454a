// A text area: a framed box of columns and rows showing its variable's
// value as wrapped text, or the text being typed while the editor runs.
// The text is a block with one formatted text, rebuilt whenever it changes
// and drawn through a window of the box's inside.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CUnit.h"

namespace zuk::rnm {

class CTextArea : public CUnit {
 public:
  static constexpr Class clss{"CTextArea"};

  CTextArea() = default;
  CTextArea(const CTextArea&) = delete;
  CTextArea& operator=(const CTextArea&) = delete;
  ~CTextArea() override;

  // From the loader's current input record; its input joins the screen's
  // inputs. Null with the error recorded.
  static std::unique_ptr<CTextArea> ctor(CPositioner* par_posr, int8_t anch_flag);
  // Byte 0 the rows, byte 1 the columns (the input's size).
  static int load_specific(const CUnit* widget, const uint8_t* buf, rnm_input* input, CInpBase* base);
  // The editor's text: shown until the next drawing that follows it.
  static int set_text(const CUnit* widget, const char* text);
  // Only a kept text (CInpBase::kTextKept) outlives a drawing: the text the
  // engine hands over while editing is drawn once, as it comes.
  static void lock_text(const CUnit* widget, int8_t lock);

  // A new content block with `text` at (x, y). 0 or a negative code.
  int set_textarea(const char* text, coord px, coord py);
  // The variable as text; none with the error recorded.
  std::optional<std::string> get_inp_txt();
  // The own window over the box's inside, in `win`. 0 or -32901.
  int set_frame(CDrawWin& win);

  int draw(Color bgrnd, CDrawWin& win) override;
  int position(coord px, coord py, coord pwidth) override;
  void update_global_pos(coord par_x_glob, coord par_y_glob) override;
  int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) override;
  int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) override;
  int select() override;
  int min_max_width(::min_max_width& mmw) override;

  std::unique_ptr<CInpBase> base;
  std::unique_ptr<CBlock> textarea;
  std::unique_ptr<CDrawWin> win;
  int32_t rows = 0;
  int8_t anch_flag = 0;
  int8_t text_flag = 0;
};

}  // namespace zuk::rnm
