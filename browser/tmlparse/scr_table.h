// Table records of a screen image. After the 17-byte table record:
//   background address, u8 repeat;
//   columns up to the data offset, each: u8 span, u16 width (length code);
//   at the data offset: u16 offsets of the head rows, the foot rows and the
//   first body row (0 absent); then the rows, each: u16 END, u8 horizontal
//   alignment, u8 vertical alignment (255 not given), then its cells up to
//   END, each: u16 END, u16 width, u16 height, u8 rows spanned, u8 columns
//   spanned, u8 horizontal alignment, u8 vertical alignment, u8 background
//   colour, background address, u8 repeat, then the cell's blocks up to END.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "browser/tmlparse/scr_props.h"

struct scr_table_head {
  uint16_t end = 0;
  uint16_t data_offset = 0;
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
  uint8_t border_style = 3;
  uint8_t border = 0;
  uint8_t border_color = 0;
  uint8_t rules = 0;
  uint16_t spacing = 0;
  uint16_t padding = 0;
};

// The table record is reserved first and filled once its rows are written.
int scr_reserve_table(tml_parser_state* ps, std::size_t* head_at);
void write_table_reserved(tml_parser_state* ps, std::size_t head_at, const scr_table_head& table,
                          bool keep_colours);

int scr_write_table_column(tml_parser_state* ps, uint8_t span, uint16_t width);
// Positions in the 6 bytes at the data offset.
inline constexpr std::size_t SCR_TABLE_HEAD_ROWS = 0;
inline constexpr std::size_t SCR_TABLE_FOOT_ROWS = 2;
inline constexpr std::size_t SCR_TABLE_BODY_ROWS = 4;
int scr_write_table_data(tml_parser_state* ps, std::size_t* data_at);
int scr_write_table_row(tml_parser_state* ps, uint8_t halign, uint8_t valign, std::size_t* end_at);

struct scr_table_cell {
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
  uint8_t rowspan = 1;
  uint8_t colspan = 1;
  uint8_t halign = 0;
  uint8_t valign = 2;
  uint8_t background = 0;
  scr_background backgrnd;  // address and repeat
};
int scr_write_table_cell(tml_parser_state* ps, const scr_table_cell& cell, std::size_t* end_at,
                         bool keep_colours);

// Readers (the cursor on the record's first byte; it ends after the fields).
struct scr_table_column_view {
  uint8_t span = 0;
  uint16_t width = 0;
};
struct scr_table_view {
  scr_table_head head;
  scr_background_view background;
  std::vector<scr_table_column_view> columns;
  uint16_t head_rows = 0;
  uint16_t foot_rows = 0;
  uint16_t body_rows = 0;
};
// From the tag byte to the first row (after the data offset's 6 bytes).
zuk::Result<scr_table_view> scr_read_table(ScrCursor& c);

struct scr_table_row_view {
  uint16_t end = 0;
  uint8_t halign = 0;
  uint8_t valign = 0;
};
zuk::Result<scr_table_row_view> scr_read_table_row(ScrCursor& c);

struct scr_table_cell_view {
  uint16_t end = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t rowspan = 0;
  uint8_t colspan = 0;
  uint8_t halign = 0;
  uint8_t valign = 0;
  uint8_t background = 0;
  scr_background_view backgrnd;
};
zuk::Result<scr_table_cell_view> scr_read_table_cell(ScrCursor& c);
