// Text fonts: the renderer's (family, size, style) turned into a font file
// name, up to five fonts loaded at once (least recently used replaced), and
// the selected one handed to the canvas library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platforms/terminal/hmiopt/font_file.h"

enum cvfont_family { FONT_HELVETICA = 0, FONT_TIMES = 1, FONT_COURIER = 2 };
enum cvfont_size { FONT_SMALL = 0, FONT_MEDIUM = 1, FONT_LARGE = 2, FONT_XLARGE = 3 };
enum cvfont_style { FONT_REGULAR = 0, FONT_BOLD = 1, FONT_ITALIC = 2, FONT_BOLD_ITALIC = 3 };

struct cvfont_attr {
  int family;
  int size;
  int style;
};

inline constexpr int FONT_SLOTS = 5;
inline constexpr int FONT_NAME_MAX = 9;

struct font_item {
  char name[FONT_NAME_MAX + 1] = {};
  int tbl_index = 0;                                   // the canvas library's font slot
  std::unique_ptr<zuk::terminal::LoadedFont> glyphs;  // null: the slot is free
};

// The file name of a font; anything out of range, or a face the table lacks,
// gives "helvR10".
const char* font_name(const cvfont_attr& attr);

// Reads the file `name` of the font storage into `item`; -34660 on any
// failure, with the item freed.
int font_load(const char* name, font_item* item);
void font_free(font_item* item);

// Makes the font current: 0 or -34660.
int HmiTextFontSelect(int family, int size, int style);
// The same, then the channel's ASCII text goes back to the platform's font.
int HmiTextFontSelectASCII(int family, int size, int style);

namespace zuk::terminal {

// Files read by font_load since the last reset (tests count reloads).
int font_loads();

}  // namespace zuk::terminal
