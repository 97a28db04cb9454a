/*
 * Writes the records of a screen's compiled logic, field by field in the order the readers expect.
 * The first failing step skips the rest, and ScrRollback then moves the write position back to the
 * record's start. NEXT and END are reserved as zeros and their offsets handed to the caller. After
 * a failure such an offset may already be set although it points into the withdrawn record, so use
 * it only when 0 is returned.
 */
#include "browser/tmlparse/scr_logic.h"
#include "browser/tmlparse/scr_out.h"

namespace {

// Has no rollback of its own: both callers hold one that covers the bytes written here.
int write_compare(tml_parser_state* ps, const scr_compare_src& cmp) {
  int rc = scr_put8(ps, cmp.op);
  if (rc == 0) rc = valref_write(ps, cmp.lo, cmp.type, cmp.formatter);
  if (rc == 0) rc = valref_write(ps, cmp.ro, cmp.type, cmp.formatter);
  if (rc == 0) rc = write_string(ps, cmp.formatter);
  return rc;
}

}  // namespace

int scr_write_setvar(tml_parser_state* ps, const scr_setvar_src& setvar, bool nested, std::size_t* next_at) {
  ScrRollback undo(ps);
  // The kind byte shifts NEXT by one: for an item at offset 18 it lies at 19, for a nested setting
  // at 18.
  int rc = nested ? 0 : scr_put8(ps, SCR_ITEM_SETVAR);
  if (rc == 0) rc = scr_reserve16(ps, next_at);
  if (rc == 0) rc = scr_put8(ps, setvar.op);
  if (rc == 0) rc = valref_write(ps, setvar.lo, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, setvar.ro, VALREF_STRING, nullptr);
  if (rc == 0) rc = write_string(ps, setvar.formatter);
  if (rc == 0) rc = write_string(ps, setvar.target);
  return undo(rc);
}

int scr_write_condition(tml_parser_state* ps, const scr_compare_src& cmp, std::size_t* next_at) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, SCR_ITEM_CONDITION);
  if (rc == 0) rc = scr_reserve16(ps, next_at);
  if (rc == 0) rc = write_compare(ps, cmp);
  return undo(rc);
}

int scr_write_strtemplate(tml_parser_state* ps, const char* target, const char* text, std::size_t* next_at,
                          std::size_t* end_at) {
  ScrRollback undo(ps);
  int rc = scr_reserve16(ps, next_at);
  if (rc == 0) rc = scr_reserve16(ps, end_at);
  if (rc == 0) rc = write_string(ps, target);
  if (rc == 0) rc = write_string(ps, text);
  return undo(rc);
}

int scr_write_getvar(tml_parser_state* ps, const char* name, const tml_valref* format) {
  ScrRollback undo(ps);
  int rc = write_string(ps, name);
  if (rc == 0) rc = valref_write(ps, format, VALREF_STRING, nullptr);
  return undo(rc);
}

int scr_write_logrec(tml_parser_state* ps, const char* name, std::size_t* next_at) {
  ScrRollback undo(ps);
  int rc = scr_reserve16(ps, next_at);
  if (rc == 0) rc = write_string(ps, name);
  return undo(rc);
}

int scr_write_nextsc(tml_parser_state* ps, const tml_valref* uri, std::size_t* end_at) {
  ScrRollback undo(ps);
  int rc = valref_write(ps, uri, VALREF_STRING, nullptr);
  if (rc == 0) rc = scr_reserve16(ps, end_at);
  return undo(rc);
}

// Variants must follow their next-screen record without a gap, since scr_read_nextsc reads them
// back to back up to END.
int scr_write_variant(tml_parser_state* ps, const scr_variant_src& variant, std::size_t* next_at) {
  ScrRollback undo(ps);
  int rc = scr_reserve16(ps, next_at);
  if (rc == 0) rc = write_compare(ps, variant.cmp);
  if (rc == 0) rc = scr_put32(ps, variant.key);
  if (rc == 0) rc = valref_write(ps, variant.uri, VALREF_STRING, nullptr);
  if (rc == 0) rc = valref_write(ps, variant.timeout, VALREF_INT, nullptr);
  return undo(rc);
}
