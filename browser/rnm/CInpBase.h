// What every input shares: its record (type, formats, borders, variable,
// value references), the focus element the engine reads, its frame, its
// sizing on a line and the text the engine hands over while editing.
// Each widget owns one and points to it; it points back to the widget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "browser/rnm/CBaddata.h"
#include "browser/rnm/CTxtFormat.h"
#include "browser/rnm/rnm_class.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

class CDrawWin;
class CInline;
class CPositioner;
class CUnit;
class CInpBase;

struct border_prop {
  BorderStyle border_style = borderNone;
  uint8_t width = 0;
  Color color = 0;
};

// Readers of the widgets' records, which the caller has checked to hold the
// bytes: a border (style, width, colour) at `at`; a NUL-terminated text at
// `at` into `out` (empty when absent), giving the position after it, or
// npos when the record ends first.
border_prop read_border(std::span<const uint8_t> rec, std::size_t at);
std::size_t read_cstr(std::span<const uint8_t> rec, std::size_t at, std::string& out);

// The widget's handlers of the engine's text; either may be null.
using SetInputText = int (*)(const CUnit* widget, const char* text);
using LockInputText = void (*)(const CUnit* widget, int8_t lock);
// Reads the widget's own part of the record; a negative result is an error.
using LoadSpecificFunc = int (*)(const CUnit* widget, const uint8_t* data, rnm_input* input, CInpBase* base);

class CInpBase {
 public:
  static constexpr Class clss{"CInpBase"};

  CInpBase();
  CInpBase(const CInpBase&) = delete;
  CInpBase& operator=(const CInpBase&) = delete;
  // Leaves the inputs list; frees the references it owns.
  ~CInpBase();

  // With `load_flag`, the widget's record from the loader (only the
  // widget's own part with `load_only_specific`). Null with the error
  // recorded.
  static std::unique_ptr<CInpBase> ctor(CPositioner* posr, LoadSpecificFunc load_specific, CUnit* widget,
                                        int load_flag, int load_only_specific, SetInputText set_input_text,
                                        LockInputText lock_input_text);

  // The bound variable's initial value. 0 or a negative code.
  int init_value();
  // The frame of the current state around `cntr`. 0 or a negative code.
  int render_frame(CInline& cntr, CDrawWin& win);
  void select() { focus_info.focused = focus_info.focused == 0 ? 1 : 0; }
  // Hands `text` to the widget. 0 or the widget's negative code.
  int set_text(const char* text);
  // 1: the edited text stays shown for the next drawing; kTextKept: on every
  // drawing until unlocked; 0: the variable is shown again.
  static constexpr int kTextKept = 2;
  int lock_text(int lock);
  int min_max_width(::min_max_width& mmw) const;
  // Sizes the widget for `w` and places it on its line.
  int position(coord w, uint8_t txt_unit);
  int get_max_frame() const { return border.width > border_infocus.width ? border.width : border_infocus.width; }
  // Joins the renderer's list of the screen's inputs, whose initial values
  // each rendering sets. 0 or -32901.
  int join_inputs();

  rnm_input& input() { return focus_info.focusElements.input; }
  // The two formats and borders of a record, from `at`: the position after
  // them, or a negative code.
  int read_look(std::span<const uint8_t> rec, std::size_t at);

  CPositioner* posr = nullptr;
  CUnit* inp = nullptr;
  SetInputText set_input_text = nullptr;
  LockInputText lock_input_text = nullptr;
  rnm_focus_element focus_info;
  CTxtFormat format;
  CTxtFormat format_infocus;
  border_prop border;
  border_prop border_infocus;
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
  std::unique_ptr<CBaddata> baddata;

 private:
  int read_record(const uint8_t* data, std::size_t size, LoadSpecificFunc load_specific);
};

// `widget` with its base in the inputs list; null with the error recorded
// when it was not built or cannot join.
template <typename T>
std::unique_ptr<T> joined_input(std::unique_ptr<T> widget) {
  if (widget && widget->base->join_inputs() < 0) return nullptr;
  return widget;
}

}  // namespace zuk::rnm
