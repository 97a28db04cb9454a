// What a table shares with its rows and cells, and the per-pass arrays of
// its column and row layout.
#pragma once

#include <cstdint>

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "browser/rnm/rnm_coord.h"

namespace zuk::rnm {

enum border_rules : int8_t {
  BRDR_NONE = 0,
  BRDR_ROWS = 1,
  BRDR_COLS = 2,
  BRDR_ALL = 3,
};

struct table_border {
  BorderStyle border_style = borderNone;
  uint8_t width = 0;
  Color color = 0;
};

struct STableBase {
  uint16_t num = 0;
  coord rows = 0;
  coord columns = 0;
  int8_t rules = BRDR_NONE;
  table_border border;
  coord cellspacing = 0;
  coord cellpadding = 0;
  // Cells made so far, placeholders and empty cells included.
  int32_t cells = 0;

  // The thickness of the rules between rows and between columns.
  coord row_rule() const { return (rules & BRDR_ROWS) != 0 ? border.width : 0; }
  coord col_rule() const { return (rules & BRDR_COLS) != 0 ? border.width : 0; }
};

// The most cells a table holds. Spans and padding multiply the records: a
// damaged image could otherwise ask for millions of cells.
inline constexpr int32_t kTableCellsMax = 65536;

struct column_info {
  coord min_width = 0;
  coord max_width = 0;
  coord fixed_width = 0;
  coord rel_width = 0;
};

struct row_info {
  int32_t max_height = 0;
};

// Units of a declared length (bits 15-14).
inline constexpr uint16_t kLenNotGiven = 0xFFFF;
inline int len_kind(uint16_t len) { return len >> 14; }
inline int len_number(uint16_t len) { return len & 0x3FFF; }
inline constexpr int kLenPixels = 0;
inline constexpr int kLenPercent = 1;
inline constexpr int kLenRelative = 2;

}  // namespace zuk::rnm
