/*
 * Appends body records to the parser state's output buffer in the field order the readers expect.
 * In most writers each step runs only while rc is 0, so the first failure is the code returned,
 * and undo, opened before the tag is written, drops a partly written record. Containers hand back
 * offsets, not pointers, and the caller fills them once the children are written. Blocks take two
 * calls, scr_reserve_block before the children and write_block_reserved after them.
 */
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_out.h"
#include "varlib/formatter_defaults.h"

namespace {

int put_blockdata(tml_parser_state* ps, const scr_block_data& data, bool keep_colours) {
  uint8_t bytes[css_blockdata_size];
  scr_blockdata_write(bytes, data, keep_colours);
  return scr_put_bytes(ps, bytes);
}

int put_format(tml_parser_state* ps, const css_format_packed& fmt, bool keep_colours) {
  uint8_t bytes[css_format_size];
  scr_format_write(bytes, fmt, keep_colours);
  return scr_put_bytes(ps, bytes);
}

int put_look(tml_parser_state* ps, const scr_styled_pair& look, bool keep_colours) {
  uint8_t bytes[SCR_STYLED_PAIR_SIZE];
  scr_styled_pair_write(bytes, look, keep_colours);
  return scr_put_bytes(ps, bytes);
}

}  // namespace

// The background is not written here: the caller must put its address and repeat byte straight
// after the head, where scr_read_block looks for them.
int scr_reserve_block(tml_parser_state* ps, std::size_t* head_at) {
  return scr_reserve(ps, write_block_size, head_at);
}

// Call it once the children are written, since END becomes the current write position. It returns
// no code because it fills bytes reserved earlier, so scr_reserve_block must have succeeded. With
// head_at 40 the tag goes to 40, END to 41 and 42, and the block data starts at 43.
void write_block_reserved(tml_parser_state* ps, std::size_t head_at, const scr_block_data& data,
                          bool keep_colours) {
  uint8_t* head = ps->buf_start + head_at;
  head[0] = SCR_TAG_BLOCK;
  scr_patch_here(ps, head_at + 1);
  scr_blockdata_write(std::span<uint8_t, css_blockdata_size>(head + 3, css_blockdata_size), data, keep_colours);
}

int scr_write_image(tml_parser_state* ps, const scr_block_data& data, uint8_t align, uint8_t valign,
                    const tml_valref* src, const tml_valref* alt, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_IMAGE);
  if (rc == 0) rc = put_blockdata(ps, data, keep_colours);
  if (rc == 0) rc = scr_put8(ps, align);
  if (rc == 0) rc = scr_put8(ps, valign);
  // Both references are written in turn, since the reader takes two, the source first.
  if (rc == 0) rc = valref_write(ps, src, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, alt, VALREF_STRING, nullptr);
  return undo(rc);
}

int write_text(tml_parser_state* ps, const css_format_packed& fmt, const char* text, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_TEXT);
  if (rc == 0) rc = put_format(ps, fmt, keep_colours);
  if (rc == 0) rc = write_string(ps, text);
  return undo(rc);
}

// END sits after the block data here, not after the tag as in a block. On failure *end_at must not
// be patched, because the record it points into has been dropped.
int scr_write_anchor(tml_parser_state* ps, const scr_block_data& data, const tml_valref* href,
                     std::size_t* end_at, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_ANCHOR);
  if (rc == 0) rc = put_blockdata(ps, data, keep_colours);
  if (rc == 0) rc = scr_reserve16(ps, end_at);
  if (rc == 0) rc = valref_write(ps, href, VALREF_STRING, nullptr);
  return undo(rc);
}

int scr_write_variable(tml_parser_state* ps, const css_format_packed& fmt, const char* name,
                       const tml_valref* format, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_GETVAR);
  if (rc == 0) rc = put_format(ps, fmt, keep_colours);
  if (rc == 0) rc = write_string(ps, name);
  if (rc == 0) rc = valref_write(ps, format, VALREF_STRING, nullptr);
  return undo(rc);
}

int scr_write_baddata(tml_parser_state* ps, uint8_t max, const tml_valref* next, const tml_valref* timeout,
                      std::size_t* end_at) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_BADDATA);
  if (rc == 0) rc = scr_reserve16(ps, end_at);
  if (rc == 0) rc = scr_put8(ps, max);
  if (rc == 0) rc = valref_write(ps, next, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, timeout, VALREF_INT, nullptr);
  return undo(rc);
}

int scr_write_input(tml_parser_state* ps, const scr_input_src& input, std::size_t* end_at, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_INPUT);
  if (rc == 0) rc = scr_reserve16(ps, end_at);
  if (rc == 0) rc = scr_put8(ps, input.type);
  if (rc == 0) rc = scr_put8(ps, input.readonly);
  if (rc == 0) rc = put_look(ps, input.look, keep_colours);
  if (rc == 0) rc = scr_put8(ps, input.rows);
  if (rc == 0) rc = scr_put8(ps, input.cols);
  if (rc == 0) rc = write_string(ps, input.name);
  if (rc == 0) rc = write_string(ps, input.formatter);
  // After a failure the loop still runs out, but the rc test makes the rest do nothing. The order
  // of the array is what tells the reader which value is which.
  for (const scr_valref_src& value : input.values) {
    if (rc == 0) rc = scr_write_valref(ps, value);
  }
  if (rc == 0) rc = write_string(ps, input.alt);
  return undo(rc);
}

int scr_write_hr(tml_parser_state* ps, uint16_t width, uint16_t height) {
  // Room for all 5 bytes, the tag and two 16-bit numbers, is checked first, so the puts that
  // follow need no rollback and the results of the first two can be ignored.
  if (const int rc = scr_room(ps, 1 + css_dimensions_size)) return rc;
  (void)scr_put8(ps, SCR_TAG_HR);
  (void)scr_put16(ps, width);
  return scr_put16(ps, height);
}

int scr_write_button(tml_parser_state* ps, uint8_t type, const scr_styled_pair& look, const char* caption,
                     bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_BUTTON);
  if (rc == 0) rc = scr_put8(ps, type);
  if (rc == 0) rc = put_look(ps, look, keep_colours);
  if (rc == 0) rc = write_string(ps, caption);
  return undo(rc);
}

int scr_write_logview(tml_parser_state* ps, uint8_t order, const char* name, const char* layout) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_LOG);
  if (rc == 0) rc = scr_put8(ps, order);
  if (rc == 0) rc = write_string(ps, name);
  if (rc == 0) rc = write_string(ps, layout);
  return undo(rc);
}

int scr_write_list(tml_parser_state* ps, uint8_t rows, uint8_t multiple, const scr_styled_pair& look,
                   const char* name, const char* formatter, const tml_valref* value, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_LIST);
  if (rc == 0) rc = scr_put8(ps, rows);
  if (rc == 0) rc = scr_put8(ps, multiple);
  if (rc == 0) rc = put_look(ps, look, keep_colours);
  if (rc == 0) rc = write_string(ps, name);
  if (rc == 0) rc = write_string(ps, formatter);
  // The formatter written above belongs to the list; the value gets the default one for strings,
  // where the image and anchor writers pass null.
  if (rc == 0) rc = valref_write(ps, value, VALREF_STRING, VarlibDefaultFormatter(TML_VAR_STRING));
  return undo(rc);
}

int scr_write_pininput(tml_parser_state* ps, const scr_styled_pair& look, bool keep_colours) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TAG_PININPUT);
  // A fixed type byte, which the reader hands on in the view's type.
  if (rc == 0) rc = scr_put8(ps, SCR_PININPUT_TYPE);
  if (rc == 0) rc = put_look(ps, look, keep_colours);
  return undo(rc);
}
