// Styles: the rules of the style sheets and the style an element computes
// from them (its text format, border, margins and background), as the
// compiled records carry it.
#pragma once

#include <cstdint>

#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/list.h"
#include "utils/common/url.h"

// Property codes, also the bit numbers of a description's mask. Margins and
// paddings come first, in the order of css_style::margins.
enum css_property_type : uint8_t {
  CSS_MARGIN_TOP = 0,
  CSS_MARGIN_RIGHT = 1,
  CSS_MARGIN_BOTTOM = 2,
  CSS_MARGIN_LEFT = 3,
  CSS_PADDING_TOP = 4,
  CSS_PADDING_RIGHT = 5,
  CSS_PADDING_BOTTOM = 6,
  CSS_PADDING_LEFT = 7,
  CSS_TEXT_INDENT = 8,
  CSS_MARGIN = 9,
  CSS_PADDING = 10,
  CSS_COLOR = 11,
  CSS_BACKGROUND_COLOR = 12,
  CSS_FONT_SIZE = 13,
  CSS_FONT_STYLE = 14,
  CSS_FONT_FAMILY = 15,
  CSS_FONT_WEIGHT = 16,
  CSS_TEXT_DECORATION = 17,
  CSS_TEXT_ALIGN = 18,
  CSS_VERTICAL_ALIGN = 19,
  CSS_WHITE_SPACE = 20,
  CSS_BORDER_STYLE = 21,
  CSS_WIDTH = 22,
  CSS_HEIGHT = 23,
  CSS_BORDER_WIDTH = 24,
  CSS_BORDER_COLOR = 25,
  CSS_BACKGROUND_IMAGE = 26,
  CSS_BACKGROUND_REPEAT = 27,
  CSS_BACKGROUND_ATTACHMENT = 28,
  CSS_UNDEFINED = 29,
};

inline constexpr int CSS_PROPERTY_COUNT = CSS_UNDEFINED;
inline constexpr int CSS_FRAME_COUNT = 8;  // margins and paddings

// A length or size that is not set (automatic).
inline constexpr uint16_t CSS_NOT_SET = 0xFFFF;

// Keyword codes used by the defaults (the sheets' keywords are in css_values.cpp).
inline constexpr uint8_t CSS_FONT_SIZE_MEDIUM = 1;
inline constexpr uint8_t CSS_VALIGN_BASELINE = 3;
inline constexpr uint8_t CSS_BORDER_SOLID = 3;

// The longest selector a rule can have.
inline constexpr int CSS_SELECTOR_MAX = 48;

// The properties one rule, or the rules matching one element, give.
struct css_style_desc {
  uint32_t mask = 0;                        // bit n: property n is given
  uint32_t props[CSS_PROPERTY_COUNT] = {};  // keyword codes, length codes, colours
  char uris[URL_MAX_LENGTH + 1] = {};       // the background-image address
};

// One rule of a style sheet.
struct css_resource {
  list_head list;  // node of the style-sheet list
  css_style_desc desc;
  char selector[CSS_SELECTOR_MAX + 1] = {};
  uint8_t infocus = 0;  // 1: the rule styles the element while it has the focus
};

struct css_border_format {
  Color color;
  uint8_t style;   // 0 none, 1 dotted, 2 dashed, 3 solid, 4 double
  uint16_t width;  // a length code, as the sheet gives it (pixels in practice)
};

struct css_format {
  Color color;
  Color bgcolor;
  uint8_t font_size;       // 0 small, 1 medium, 2 large, 3 x-large
  uint8_t font_weight;     // 1 bold
  uint8_t font_style;      // 2 italic
  uint8_t font_family;     // 0 arial or helvetica, 1 times, 2 courier
  uint8_t underline;       // 1 underlined
  uint8_t text_align;      // 0 left, 1 right, 2 center
  uint8_t vertical_align;  // 0 top, 1 bottom, 2 middle, 3 baseline
  uint8_t text_indent;     // 0 .. 100
  uint16_t width;          // length codes
  uint16_t height;
};

struct css_background {
  uint8_t repeat;      // 0 repeat, 1 repeat-x, 2 repeat-y, 3 no-repeat
  uint8_t attachment;  // 0 scroll, 1 fixed
  char uri[URL_MAX_LENGTH + 1];
};

// An element's computed style.
struct css_style {
  uint8_t is_inherited;  // carries an element's values (a child starts from it)
  uint8_t pre;           // white space kept as written
  uint16_t margins[CSS_FRAME_COUNT];  // margins then paddings: top, right, bottom, left
  css_border_format border;
  css_border_format border_infocus;
  css_format style;
  css_format style_infocus;
  css_background backgrnd;
};

// The style of element `el` with class `cls` and id `id` (null or empty when
// not given): `res` holds the parent's style on entry (or a default style);
// its non-inherited part is reset when it already carries an element's
// values, then the matching rules of `css_list` are applied.
void css_apply(const char* el, const char* cls, const char* id, const list_head* css_list, css_style* res);

// Collects into `desc` the properties of the rules of `css_list` of the focus
// kind `infocus` whose selector is the element's name, ".class",
// "name.class", "#id" or "name#id", in that order of weight (within one
// selector, later rules win). Whether any rule matched.
bool css_create_desc(const char* el, const char* cls, const char* id, bool infocus, const list_head* css_list,
                     css_style_desc* desc);

// Copies the given properties of `desc` into the style, and those of
// `desc_infocus` into its in-focus format and border.
void css_apply_desc(const css_style_desc* desc, const css_style_desc* desc_infocus, css_style* style);

// Black medium text without decoration, not preformatted, and the reset of
// css_style_default_inherited.
void css_style_default(css_style* style);

// Resets what an element never inherits: margins, paddings, width and height
// not set, baseline alignment, transparent background, a black solid border
// of width 1, the in-focus format equal to the format and the in-focus
// border equal to the border with width 2, and no background image.
void css_style_default_inherited(css_style* style);

// Empties the background-image address.
void css_reset_bckgrnd_image(css_style* style);

// Width and height not set.
void css_default_dimensions(css_format* format);
