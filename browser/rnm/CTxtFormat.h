// A text style: colours, font, underline, alignments, first-line indent and
// a box size, read from a packed 9-byte record and made the platform's
// current text style before text is measured or drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "browser/rnm/rnm_align.h"
#include "browser/rnm/rnm_class.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "browser/rnm/rnm_coord.h"

namespace zuk::rnm {

struct text_color {
  Color foregrnd = 0;
  Color backgrnd = 0;
};

enum cvfont_family : uint8_t { FONT_HELVETICA = 0, FONT_TIMES = 1, FONT_COURIER = 2 };
enum cvfont_size : uint8_t { FONT_SMALL = 0, FONT_MEDIUM = 1, FONT_LARGE = 2, FONT_XLARGE = 3 };
enum cvfont_style : uint8_t { FONT_REGULAR = 0, FONT_BOLD = 1, FONT_ITALIC = 2, FONT_BOLD_ITALIC = 3 };

struct cvfont_attr {
  uint8_t family = FONT_HELVETICA;
  uint8_t size = FONT_SMALL;
  uint8_t style = FONT_REGULAR;
};

inline constexpr std::size_t kTxtFormatSize = 9;

class CTxtFormat {
 public:
  static constexpr Class clss{"CTxtFormat"};

  // Default colours, everything else 0.
  CTxtFormat() { set_def_color(); }

  // Null with -32901 recorded.
  static std::unique_ptr<CTxtFormat> ctor();

  // Reads one packed record: 9, or -32935 (a colour on a monochrome screen),
  // or -32915 when fewer than 9 bytes are given.
  int load(std::span<const uint8_t> pnt);
  // The platform's text style; learns the metrics once. 0 or negative.
  int set_gc();
  // The colours of a selected element.
  void inverse();
  void set_def_color();
  // The metric, or a negative code.
  int x_height();
  int txt_line_height();

  text_color color;
  cvfont_attr font;
  uint8_t underline = 0;
  uint8_t indent = 0;
  HAlign align = alignLeft;
  VAlign valign = alignTop;
  coord x_height_px = 0;
  coord tl_height = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

}  // namespace zuk::rnm
