// The on-screen keyboard's configurations: the look of the keys and the
// screen around them, chosen by terminal model.
#pragma once

#include <array>
#include <cstdint>

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_fonts.h"

enum vkbrd_key_indx : int {
  vkbrd_1 = 0, vkbrd_2, vkbrd_3, vkbrd_4, vkbrd_5, vkbrd_6, vkbrd_7, vkbrd_8, vkbrd_9, vkbrd_0,
  vkbrd_q = 10, vkbrd_w, vkbrd_e, vkbrd_r, vkbrd_t, vkbrd_y, vkbrd_u, vkbrd_i, vkbrd_o, vkbrd_p,
  vkbrd_a = 20, vkbrd_s, vkbrd_d, vkbrd_f, vkbrd_g, vkbrd_h, vkbrd_j, vkbrd_k, vkbrd_l, vkbrd_semicolon,
  vkbrd_z = 30, vkbrd_x, vkbrd_c, vkbrd_v, vkbrd_b, vkbrd_n, vkbrd_m, vkbrd_comma, vkbrd_dot, vkbrd_slash,
  vkbrd_prev = 40, vkbrd_bs, vkbrd_next, vkbrd_enter, vkbrd_cancel, vkbrd_shift, vkbrd_alt, vkbrd_space,
  vkbrd_lng = 48, vkbrd_max = 49,
};

struct rect {
  int16_t x;
  int16_t y;
  int16_t w;
  int16_t h;
};

using vkbrd_key_rects = std::array<rect, vkbrd_max>;

struct vkbrd_config {
  const char* kbrd_skin_path;
  Color label_color;
  Color alt_label_color;
  Color ctrl_label_color;
  Color sel_label_color;
  cvfont_attr label_font;
  cvfont_attr comb_label_font;
  cvfont_attr alt_label_font;
  cvfont_attr ctrl_label_font;
  const vkbrd_key_rects* keys;
};

struct vkbrd_fpm_config {
  const char* edit_area_path;
  struct {
    int16_t x;
    int16_t y;
  } kbrd;
  struct {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t len;
    cvfont_attr font;
  } title;
  struct {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
    cvfont_attr font;
  } edit;
};

struct vkbrd_descr {
  const vkbrd_config* config;
  const vkbrd_fpm_config* fpm_config;
};

// The configuration of `model`, or null. (The running terminal's,
// vkbrd_get_config, belongs to the front end.)
const vkbrd_descr* vkbrd_config_of(const char* model);

// The keys bitmaps and their key rectangles (relative to the keyboard's
// origin), also read by the bitmap generator, which draws each at the depth
// of the displays it serves.
struct vkbrd_skin {
  const char* name;
  int16_t width;
  int16_t height;
  int16_t depth;
  const vkbrd_key_rects* keys;
  const vkbrd_config* config;
};
inline constexpr int VKBRD_SKIN_COUNT = 5;
extern const std::array<vkbrd_skin, VKBRD_SKIN_COUNT> vkbrd_skins;

// The edit-area bitmaps, drawn at the screen's top left above the keys.
struct vkbrd_edit_area {
  const char* name;
  int16_t width;
  int16_t height;
  int16_t depth;
  const vkbrd_fpm_config* fpm_config;
};
inline constexpr int VKBRD_EDIT_AREA_COUNT = 6;
extern const std::array<vkbrd_edit_area, VKBRD_EDIT_AREA_COUNT> vkbrd_edit_areas;
