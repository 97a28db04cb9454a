/*
 * Writes the parts of a table record in the order the image needs: the reserved head, the columns,
 * the three row offsets, then rows with their cells. The background goes between head and columns
 * through write_background. END offsets are reserved at the start of rows and cells and patched by
 * the caller once their contents are written; the table head is filled last.
 */
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/scr_style.h"
#include "browser/tmlparse/scr_table.h"
#include "utils/common/byte_order.h"

int scr_reserve_table(tml_parser_state* ps, std::size_t* head_at) {
  return scr_reserve(ps, write_table_size, head_at);
}

// Needs head_at from scr_reserve_table on the same output: the bytes are overwritten in place,
// with no check for room and no error to return.
void write_table_reserved(tml_parser_state* ps, std::size_t head_at, const scr_table_head& table,
                          bool keep_colours) {
  const std::span<uint8_t> head(ps->buf_start + head_at, write_table_size);
  head[0] = SCR_TAG_TABLE;
  zuk::le::write16(head, 1, table.end);
  zuk::le::write16(head, 3, table.data_offset);
  zuk::le::write16(head, 5, table.width);
  zuk::le::write16(head, 7, table.height);
  head[9] = table.border_style;
  head[10] = table.border;
  head[11] = scr_color(table.border_color, keep_colours);
  head[12] = table.rules;
  zuk::le::write16(head, 13, table.spacing);
  zuk::le::write16(head, 15, table.padding);
}

int scr_write_table_column(tml_parser_state* ps, uint8_t span, uint16_t width) {
  // Room for the whole column is checked first, so the first result can be ignored and no half
  // column is left behind.
  if (const int rc = scr_room(ps, SCR_TABLE_COLUMN_SIZE)) return rc;
  (void)scr_put8(ps, span);
  return scr_put16(ps, width);
}

// Must come right after the last column, since columns have no count and end at the data offset.
int scr_write_table_data(tml_parser_state* ps, std::size_t* data_at) {
  return scr_reserve(ps, SCR_TABLE_DATA_SIZE, data_at);
}

int scr_write_table_row(tml_parser_state* ps, uint8_t halign, uint8_t valign, std::size_t* end_at) {
  if (const int rc = scr_room(ps, SCR_TABLE_ROW_SIZE)) return rc;
  (void)scr_reserve16(ps, end_at);
  (void)scr_put8(ps, halign);
  return scr_put8(ps, valign);
}

int scr_write_table_cell(tml_parser_state* ps, const scr_table_cell& cell, std::size_t* end_at,
                         bool keep_colours) {
  // The background address varies in length, so room cannot be checked once by a fixed size as for
  // a row; a rollback covers the steps instead.
  ScrRollback undo(ps);
  int rc = scr_reserve16(ps, end_at);
  if (rc == 0) rc = scr_put16(ps, cell.width);
  if (rc == 0) rc = scr_put16(ps, cell.height);
  if (rc == 0) rc = scr_put8(ps, cell.rowspan);
  if (rc == 0) rc = scr_put8(ps, cell.colspan);
  if (rc == 0) rc = scr_put8(ps, cell.halign);
  if (rc == 0) rc = scr_put8(ps, cell.valign);
  if (rc == 0) rc = scr_put8(ps, scr_color(cell.background, keep_colours));
  if (rc == 0) rc = write_background(ps, cell.backgrnd, false);
  return undo(rc);
}
