// What a focus request carries down the object tree, and the focus element
// handed back to the engine.
#pragma once

#include <cstdint>
#include <string>

#include "browser/tmlparse/scr_layout.h"
#include "varlib/logic/valref.h"

struct tml_scope;

namespace zuk::rnm {
class CBaddata;
}  // namespace zuk::rnm

enum focus_type : int {
  FOCUS_BY_DIR = 0,
  FOCUS_BY_KEY = 1,
  FOCUS_BY_COORD = 2,
  FOCUS_ENTER = 3,
  FOCUS_SUBMIT = 4,
  FOCUS_CANCEL = 5,
  FOCUS_DONT_CHANGE = 6,
};

enum focus_direction : int {
  NEXT_IN_FOCUS = 0,
  PREV_IN_FOCUS = 1,
};

struct focus_dir {
  focus_direction dir = NEXT_IN_FOCUS;
  uint8_t lock_focus = 0;
  uint8_t goto_focus = 0;
  uint8_t first_focus = 0;
};

struct tch_coord {
  int16_t x = 0;
  int16_t y = 0;
};

struct focus_param {
  focus_type type = FOCUS_BY_DIR;
  // One of these, by `type`.
  struct {
    focus_dir dir;
    int8_t key = 0;
    tch_coord coord;
  } param;
};

enum rnm_focus_types : int {
  RNM_ANCHOR = 0,
  RNM_INPUT = 1,
  RNM_SCRL = 2,
  RNM_LIST = 3,
  RNM_LIST_ITEM = 4,
};

enum scrl_type : int {
  SCRL_UP = 0,
  SCRL_DOWN = 1,
  SCRL_LIST_UP = 2,
  SCRL_LIST_DOWN = 3,
};

struct rnm_anchor {
  valref uri;
};

// An input as the engine sees it while editing it.
struct rnm_input {
  InputType type = INP_TEXT;
  std::string varname;
  std::string formatter;
  tml_scope* scope = nullptr;
  // The input's bad-data screen, owned by the input; null when none.
  zuk::rnm::CBaddata* baddata = nullptr;
  int readonly = 0;
  valref value;
  valref equal;
  valref not_equal;
  valref input_min;
  valref input_max;
  int size = 0;
  int refresh = 0;
  std::string alt;
  int16_t x = 0;
  int16_t y = 0;
  int16_t w = 0;
  int16_t h = 0;
};

// The element's own description for the engine; owned by the element.
struct rnm_focus_element {
  rnm_focus_types type = RNM_ANCHOR;
  int focused = 0;
  int enabled = 0;
  void* ptr = nullptr;
  void* ptr2 = nullptr;
  uint8_t transparent_focus = 0;
  uint8_t inner_nav = 0;
  // What the engine reads, by `type` (lists keep theirs in their own class).
  struct {
    rnm_anchor anchor;
    rnm_input input;
    scrl_type scrl = SCRL_UP;
  } focusElements;
};

// An element's answer to measuring.
struct min_max_width {
  uint16_t min_width = 0;
  uint16_t max_width = 0;
  uint8_t br_before = 0;
  uint8_t br_after = 0;
};
