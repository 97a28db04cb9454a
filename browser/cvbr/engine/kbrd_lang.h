// The keyboard's languages: the character of each key for each layout and
// how its labels are drawn.
#pragma once

#include <array>
#include <cstdint>

#include "browser/cvbr/engine/vkbrd_config.h"
#include "utils/common/language.h"

enum label_rend_mode : int {
  VKBRD_REND_NONE = 0,
  VKBRD_REND_CHAR = 1,
  VKBRD_REND_BOTH = 2,
  VKBRD_REND_BOTH_VERT = 3,
  VKBRD_REND_ALL = 4,
  VKBRD_REND_TXT_LABEL = 5,
  VKBRD_REND_MODE_LABELS = 6,
};

struct key_config {
  const char* layouts;  // ISO 8859-1, one byte a layout index; a blank is none
  label_rend_mode mode;
};

struct lang_config {
  int8_t alt_max;
  std::array<key_config, vkbrd_max> keys;
};

struct lang_list_item {
  language_id id;
  const char* name;
  const lang_config* config;
};

extern const std::array<lang_list_item, LANG_MAX> vkbrd_lang_list;
