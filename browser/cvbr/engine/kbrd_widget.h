// The on-screen keyboard widget: 49 keys over a skin bitmap, turning touches
// into characters, control keys and layout switches.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "browser/cvbr/engine/kbrd_lang.h"
#include "browser/cvbr/engine/vkbrd_config.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

enum vkbrd_key_type : int { REGULAR_KEY = 0, CONTROL_KEY = 1, LAYOUT_SWITCH_KEY = 2, SPACE_KEY = 3 };
enum caps_lock_state : int8_t { CAPS_OFF = 0, CAPS_SHIFTED = 1, CAPS_LOCKED = 2 };
enum focus_res_type : int { FOCUS_NOTHING = 0, FOCUS_CHAR = 1, FOCUS_KEY_CODE = 2, FOCUS_LAYOUT = 3 };

struct key_focus_res {
  focus_res_type type = FOCUS_NOTHING;
  int data = 0;
};

struct key_widget {
  vkbrd_key_type type = REGULAR_KEY;
  vkbrd_key_indx indx = vkbrd_1;
  int8_t selected = 0;
  int8_t shown_selected = 0;  // as at the last redraw
};

struct kbrd_widget {
  kbrd_widget() = default;
  kbrd_widget(const kbrd_widget&) = delete;
  kbrd_widget& operator=(const kbrd_widget&) = delete;
  ~kbrd_widget() { HmiCanvFree(&background); }

  int16_t x = 0;
  int16_t y = 0;
  std::vector<uint8_t> buff;
  HmiCanv background{};
  int8_t layout_indx = 0;
  int8_t alt_indx = 0;
  caps_lock_state caps_state = CAPS_OFF;
  key_widget* focused = nullptr;
  std::vector<key_widget> keys;
  int16_t lang_indx = 0;
  std::array<uint8_t, LANG_MAX> lang_enabled{};
  const lang_config* lang = nullptr;
  const vkbrd_config* config = nullptr;
};

// Null on failure, the reason recorded in the keyboard's error descriptor.
kbrd_widget* kbrd_widget_ctor(int16_t x, int16_t y);
// 0x1000 | character, 0x2000 | key code, 0x4000 on time-out, or a negative
// code (an int: the codes do not fit 16 bits).
int kbrd_widget_run(kbrd_widget* widget);
void kbrd_widget_dtor(kbrd_widget* widget);

// Parts of the widget, open to tests.
vkbrd_key_type key_type_of(int index);
int get_key_code(int index);
// The character of a key at a layout index, or -1 when it has none.
int get_key_char(const lang_config& lang, int index, int layout);
// Hit-tests the keys at a point relative to the keyboard's origin.
int focus(kbrd_widget* widget, int16_t x, int16_t y, key_focus_res* res);
void switch_layout(kbrd_widget* widget, int key);
void set_layout_index(kbrd_widget* widget);
// Enables the languages named in `languages` and picks the current one.
void kbrd_select_languages(kbrd_widget* widget, const char* languages);
int draw(kbrd_widget* widget);
int draw_key(kbrd_widget* widget);

// Label placement inside a key rectangle.
rect centre_rect(const rect& area, int16_t w, int16_t h);
std::array<rect, 2> hor_arrange_rects(const rect& area, const rect& a, const rect& b);
std::array<rect, 2> vert_arrange_rects(const rect& area, const rect& a, const rect& b);
std::array<rect, 3> arrange_three_rects(const rect& area, const rect& a, const rect& b, const rect& c);
