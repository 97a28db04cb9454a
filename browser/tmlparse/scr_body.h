// Body records of a screen image: what display and print screens show, and
// what the display of user-log records produces as a bare run of records.
// Each record starts with its tag byte (scr_tag); containers hold an END
// offset and their children follow up to it.
//
//   0 block      tag, u16 END, block data, background address, u8 repeat
//   1 image      tag, block data, u8 text alignment, u8 vertical alignment,
//                value reference address, value reference alternative
//   2 text       tag, packed format, text
//   3 anchor     tag, block data, u16 END, value reference address
//   4 table      tag, u16 END, u16 data offset, u16 width, u16 height,
//                u8 border style, u8 border, u8 border colour, u8 rules,
//                u16 cell spacing, u16 cell padding; then scr_table.h
//   5 variable   tag, packed format, variable name, value reference format
//   6 bad data   tag, u16 END, u8 maximum, value reference next address,
//                value reference time-out (integer); blocks up to END
//   7 input      tag, u16 END, u8 input type, u8 read-only, format, border,
//                format in focus, border in focus, u8 rows or size (checked
//                flag), u8 columns, variable name, formatter, value
//                references value, equal, not equal, minimum, maximum; the
//                alternative text; an optional bad-data record up to END
//   8 rule       tag, u16 width, u16 height
//   9 button     tag, u8 input type, format, border, format in focus,
//                border in focus, caption
//  10 log view   tag, u8 order, log name, layout address
//  11 list       tag, u8 rows, u8 multiple, format, border, format in focus,
//                border in focus, variable name, formatter, value reference
//  12 PIN input  tag, u8 11, format, border, format in focus, border in focus
//
// Writers that take `keep_colours` write colours by the monochrome rule of
// scr_style.h. END placeholders are filled by the caller (scr_patch_here)
// after the children, also when there are none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "browser/tmlparse/scr_props.h"
#include "browser/tmlparse/scr_style.h"

// Block: the 24-byte head is reserved first, the background follows it, and
// the head is filled after the children with END (the write position) and
// the block data.
int scr_reserve_block(tml_parser_state* ps, std::size_t* head_at);
void write_block_reserved(tml_parser_state* ps, std::size_t head_at, const scr_block_data& data,
                          bool keep_colours);

int scr_write_image(tml_parser_state* ps, const scr_block_data& data, uint8_t align, uint8_t valign,
                    const tml_valref* src, const tml_valref* alt, bool keep_colours);
int write_text(tml_parser_state* ps, const css_format_packed& fmt, const char* text, bool keep_colours);
int scr_write_anchor(tml_parser_state* ps, const scr_block_data& data, const tml_valref* href,
                     std::size_t* end_at, bool keep_colours);
// A variable shown as text; its format as a string value reference.
int scr_write_variable(tml_parser_state* ps, const css_format_packed& fmt, const char* name,
                       const tml_valref* format, bool keep_colours);
int scr_write_baddata(tml_parser_state* ps, uint8_t max, const tml_valref* next, const tml_valref* timeout,
                      std::size_t* end_at);

inline constexpr std::size_t SCR_INPUT_VALUES = 5;  // value, equal, not equal, minimum, maximum
struct scr_input_src {
  uint8_t type = INP_TEXT;
  uint8_t readonly = 0;
  scr_styled_pair look;
  uint8_t rows = 0;  // rows or size; the checked flag of check boxes and radio buttons
  uint8_t cols = 0;
  const char* name = nullptr;
  const char* formatter = nullptr;
  std::array<scr_valref_src, SCR_INPUT_VALUES> values{};
  const char* alt = nullptr;
};
int scr_write_input(tml_parser_state* ps, const scr_input_src& input, std::size_t* end_at, bool keep_colours);

int scr_write_hr(tml_parser_state* ps, uint16_t width, uint16_t height);
int scr_write_button(tml_parser_state* ps, uint8_t type, const scr_styled_pair& look, const char* caption,
                     bool keep_colours);
int scr_write_logview(tml_parser_state* ps, uint8_t order, const char* name, const char* layout);
// A list; its value is written as a string with the default string formatter.
int scr_write_list(tml_parser_state* ps, uint8_t rows, uint8_t multiple, const scr_styled_pair& look,
                   const char* name, const char* formatter, const tml_valref* value, bool keep_colours);
int scr_write_pininput(tml_parser_state* ps, const scr_styled_pair& look, bool keep_colours);

// Readers: each expects the cursor on the record's tag byte and leaves it
// after the record's own fields (on the first child of a container).
// SCR_ERR_BAD_IMAGE for another tag or a record that runs past the image.
struct scr_block_view {
  uint16_t end = 0;
  scr_block_data data;
  scr_background_view background;
};
zuk::Result<scr_block_view> scr_read_block(ScrCursor& c);

struct scr_image_view {
  scr_block_data data;
  uint8_t align = 0;
  uint8_t valign = 0;
  scr_valref_view src;
  scr_valref_view alt;
};
zuk::Result<scr_image_view> scr_read_image(ScrCursor& c);

struct scr_text_view {
  css_format_packed format;
  std::string_view text;
};
zuk::Result<scr_text_view> scr_read_text(ScrCursor& c);

struct scr_anchor_view {
  scr_block_data data;
  uint16_t end = 0;
  scr_valref_view href;
};
zuk::Result<scr_anchor_view> scr_read_anchor(ScrCursor& c);

struct scr_variable_view {
  css_format_packed format;
  std::string_view name;
  scr_valref_view value_format;
};
zuk::Result<scr_variable_view> scr_read_variable(ScrCursor& c);

struct scr_baddata_view {
  uint16_t end = 0;
  uint8_t max = 0;
  scr_valref_view next;
  scr_valref_view timeout;
};
zuk::Result<scr_baddata_view> scr_read_baddata(ScrCursor& c);

struct scr_input_view {
  uint16_t end = 0;
  uint8_t type = 0;
  uint8_t readonly = 0;
  scr_styled_pair look;
  uint8_t rows = 0;
  uint8_t cols = 0;
  std::string_view name;
  std::string_view formatter;
  std::array<scr_valref_view, SCR_INPUT_VALUES> values{};
  std::string_view alt;
};
zuk::Result<scr_input_view> scr_read_input(ScrCursor& c);

struct scr_hr_view {
  uint16_t width = 0;
  uint16_t height = 0;
};
zuk::Result<scr_hr_view> scr_read_hr(ScrCursor& c);

struct scr_button_view {
  uint8_t type = 0;
  scr_styled_pair look;
  std::string_view caption;
};
zuk::Result<scr_button_view> scr_read_button(ScrCursor& c);

struct scr_logview_view {
  uint8_t order = 0;
  std::string_view name;
  std::string_view layout;
};
zuk::Result<scr_logview_view> scr_read_logview(ScrCursor& c);

struct scr_list_view {
  uint8_t rows = 0;
  uint8_t multiple = 0;
  scr_styled_pair look;
  std::string_view name;
  std::string_view formatter;
  scr_valref_view value;
};
zuk::Result<scr_list_view> scr_read_list(ScrCursor& c);

struct scr_pininput_view {
  uint8_t type = SCR_PININPUT_TYPE;
  scr_styled_pair look;
};
zuk::Result<scr_pininput_view> scr_read_pininput(ScrCursor& c);
