/*
 * Appends the screen properties and the screen-kind records to the parser's output, in the byte
 * order that the readers in scr_props_read.cpp expect. Writers with several steps stop at the
 * first error and hand the code to a ScrRollback opened before the first byte. Many write only a
 * part of a record, so the caller must make the calls in record order and put the next-screen
 * records between them. Offsets and counts not known yet are reserved, and their places are
 * returned for patching later.
 */
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/scr_props.h"

// The next-screen and error-screen records must follow, then write_background with its attachment
// byte, before the section is complete for scr_read_screen_props.
int scr_write_screen_props(tml_parser_state* ps, const scr_screen_props_src& props) {
  ScrRollback undo(ps);
  // The reader skips one string before the menu reference; without it the fields after it would
  // shift.
  int rc = write_string(ps, "");
  if (rc == 0) rc = valref_write(ps, props.menu, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, props.cancel, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, props.beep, VALREF_INT, nullptr);
  if (rc == 0) rc = valref_write(ps, props.timeout, VALREF_INT, nullptr);
  return undo(rc);
}

int write_background(tml_parser_state* ps, const scr_background& bg, bool screen_background) {
  ScrRollback undo(ps);
  int rc = write_string(ps, bg.address);
  if (rc == 0) rc = scr_put8(ps, bg.repeat);
  // Only the screen's own background stores this byte. A table cell's blocks start right after the
  // repeat byte, so an extra byte there would be read as part of the first block.
  if (rc == 0 && screen_background) rc = scr_put8(ps, bg.attachment);
  return undo(rc);
}

// The caller patches an offset at head_at plus one of the SCR_FORM_ positions: for a head at 106
// the cards go to 106, the PIN entry to 108 and the prompt to 110.
int scr_write_form_head(tml_parser_state* ps, std::size_t* head_at) {
  return scr_reserve(ps, SCR_FORM_HEAD_SIZE, head_at);
}

// Cards must be written back to back, since the reader takes what follows as further cards until
// the prompt block or the section end.
int scr_write_card(tml_parser_state* ps, const char* parser, const char* params) {
  ScrRollback undo(ps);
  int rc = write_string(ps, parser);
  if (rc == 0) rc = write_string(ps, params);
  return undo(rc);
}

int scr_write_pinentry(tml_parser_state* ps, uint8_t length, uint8_t type, const char* prompt,
                       bool has_content, std::size_t* end_at) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, length);
  if (rc == 0) rc = scr_put8(ps, type);
  if (rc == 0) rc = write_string(ps, prompt);
  if (rc == 0) rc = scr_put8(ps, has_content ? 1 : 0);
  // Without content end_at is not set and must not be used for patching. With content it must be
  // patched after the last block, as the reader refuses an END that lies before the first one.
  if (rc == 0 && has_content) rc = scr_reserve16(ps, end_at);
  return undo(rc);
}

int scr_write_callfunc(tml_parser_state* ps, uint8_t index) {
  return scr_put8(ps, index);
}

int scr_write_submit_head(tml_parser_state* ps, const tml_valref* tgt, const tml_valref* desc, uint8_t cache,
                          uint8_t ansexp) {
  ScrRollback undo(ps);
  int rc = valref_write(ps, tgt, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, desc, VALREF_STRING, nullptr);
  if (rc == 0) rc = scr_put8(ps, cache);
  if (rc == 0) rc = scr_put8(ps, ansexp);
  return undo(rc);
}

// Serves both submit and transaction submit, after the connection-error record. The variables run
// to the section end, so nothing else may follow them there.
int scr_write_postvars_start(tml_parser_state* ps) {
  return scr_put8(ps, SCR_SUBMIT_POSTVARS);
}

int scr_write_submit_log(tml_parser_state* ps, const char* name) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_SUBMIT_LOG);
  if (rc == 0) rc = write_string(ps, name);
  return undo(rc);
}

int scr_write_trans_new(tml_parser_state* ps, const tml_valref* type) {
  ScrRollback undo(ps);
  // The command byte goes first because scr_read_trans chooses the layout of the rest by it.
  int rc = scr_put8(ps, SCR_TRANS_NEW);
  if (rc == 0) rc = valref_write(ps, type, VALREF_STRING, nullptr);
  return undo(rc);
}

int scr_write_trans_submit(tml_parser_state* ps, const tml_valref* tgt) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TRANS_SUBMIT);
  if (rc == 0) rc = valref_write(ps, tgt, VALREF_STRING, nullptr);
  return undo(rc);
}

int scr_write_trans_confirm(tml_parser_state* ps, uint8_t status) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_TRANS_CONFIRM);
  if (rc == 0) rc = scr_put8(ps, status);
  return undo(rc);
}

int scr_write_trans_record(tml_parser_state* ps) {
  return scr_put8(ps, SCR_TRANS_RECORD);
}

int scr_write_call_head(tml_parser_state* ps, const tml_valref* id, uint8_t type, uint8_t display,
                        const tml_valref* password, std::size_t* counts_at) {
  ScrRollback undo(ps);
  int rc = valref_write(ps, id, VALREF_STRING, nullptr);
  if (rc == 0) rc = scr_put8(ps, type);
  if (rc == 0) rc = scr_put8(ps, display);
  if (rc == 0) rc = valref_write(ps, password, VALREF_STRING, nullptr);
  // For two arguments and one return value the caller patches 2 at counts_at and 1 at counts_at +
  // 1. Each count is one byte, so 255 is the most it can hold.
  if (rc == 0) rc = scr_reserve(ps, 2, counts_at);
  return undo(rc);
}

// Does not touch the argument count; the caller keeps the tally and patches it, or the reader will
// split the lists at the wrong entry.
int scr_write_call_arg(tml_parser_state* ps, const char* id, const tml_valref* value) {
  ScrRollback undo(ps);
  int rc = write_string(ps, id);
  if (rc == 0) rc = valref_write(ps, value, VALREF_STRING, nullptr);
  return undo(rc);
}

int scr_write_call_retval(tml_parser_state* ps, const char* id, const char* variable) {
  ScrRollback undo(ps);
  int rc = write_string(ps, id);
  if (rc == 0) rc = write_string(ps, variable);
  return undo(rc);
}
