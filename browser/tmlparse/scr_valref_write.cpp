// Writing value references: constants are converted here, once, so that the
// run time finds them in the type it compares or assigns.
#include <memory>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_date.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/scr_valref.h"
#include "utils/common/c_free.h"
#include "varlib/cast.h"

namespace {

using Converted = std::unique_ptr<void, zuk::CFree>;

// The string's room is not checked up front as in the other writers, so the result goes through
// the rollback guard, which is set up before the type byte is written.
int write_text_ref(tml_parser_state* ps, valref_type type, const char* text) {
  ScrRollback undo(ps);
  int rc = scr_put8(ps, type);
  if (rc == 0) rc = write_string(ps, text);
  return undo(rc);
}

// The record is a type byte, a 16-bit length and the bytes, hence the 0xFFFF limit. Room for all
// of it is checked first (10 bytes need 13), so the two small writes cannot fail halfway and their
// results are dropped.
int write_opaque_ref(tml_parser_state* ps, std::span<const uint8_t> bytes) {
  if (bytes.size() > 0xFFFF) return BXML_FAIL(BXML_ERR_CONVERT);
  if (const int rc = scr_room(ps, 3 + bytes.size())) return rc;
  (void)scr_put8(ps, VALREF_OPAQUE);
  (void)scr_put16(ps, static_cast<uint16_t>(bytes.size()));
  return scr_put_bytes(ps, bytes);
}

// Writes a value that the store converted into `type`.
int write_converted(tml_parser_state* ps, valref_type type, const void* value) {
  switch (type) {
    case VALREF_INT: {
      if (const int rc = scr_room(ps, 5)) return rc;
      (void)scr_put8(ps, VALREF_INT);
      return scr_put32(ps, static_cast<uint32_t>(*static_cast<const int32_t*>(value)));
    }
    case VALREF_STRING: return write_text_ref(ps, VALREF_STRING, static_cast<const char*>(value));
    case VALREF_OPAQUE: {
      const auto* opaque = static_cast<const tml_opaque*>(value);
      // Null bytes or a zero length both become a record of length 0, so a null pointer is never
      // paired with a length.
      if (opaque->length == 0 || opaque->bytes == nullptr) return write_opaque_ref(ps, {});
      return write_opaque_ref(ps, {opaque->bytes, opaque->length});
    }
    case VALREF_DATE: {
      uint8_t date[SCR_DATE_SIZE];
      scr_date_write(date, *static_cast<const tml_datetime*>(value));
      if (const int rc = scr_room(ps, 1 + SCR_DATE_SIZE)) return rc;
      (void)scr_put8(ps, VALREF_DATE);
      return scr_put_bytes(ps, date);
    }
    default: return BXML_FAIL(BXML_ERR_CONVERT);
  }
}

}  // namespace

// Variables, scripts and expressions are written as text whatever `type` asks for, since their
// value is not known here. Opaque data goes only to an opaque target. String and integer constants
// go on below to be converted into `type`. A null `src` counts as unspecified.
int valref_write(tml_parser_state* ps, const tml_valref* src, valref_type type, const char* format) {
  static const tml_valref unspecified{};
  if (src == nullptr) src = &unspecified;
  switch (src->type) {
    case tml_valref_var:
    case tml_valref_script:
    case tml_valref_exp: return write_text_ref(ps, static_cast<valref_type>(src->type), src->text());
    case tml_valref_unspecified: return scr_put8(ps, VALREF_UNSPECIFIED);
    case tml_valref_opaque:
      if (type != VALREF_OPAQUE) return BXML_FAIL(BXML_ERR_CONVERT);
      return write_opaque_ref(ps, {static_cast<const uint8_t*>(src->data), src->data ? src->length : 0u});
    case tml_valref_string:
    case tml_valref_int: break;
    default: return BXML_FAIL(BXML_ERR_CONVERT);
  }
  if (!valref_is_constant(type)) return BXML_FAIL(BXML_ERR_CONVERT);

  const bool is_int = src->type == tml_valref_int;
  const tml_variable_type from = is_int ? TML_VAR_INT : TML_VAR_STRING;
  const void* value = is_int ? src->data : src->text();
  if (is_int && value == nullptr) return BXML_FAIL(BXML_ERR_CONVERT);
  // Only a string constant bound for a string with a non-empty format is deformatted. An integer
  // bound for a string takes the ordinary conversion, which is handed the format too.
  const bool deformat = type == VALREF_STRING && !is_int && format != nullptr && *format != '\0';

  void* out = nullptr;
  const int size = deformat ? VarlibDeformat(value, from, format, &out)
                            : VarlibConvert(value, from, static_cast<tml_variable_type>(type), format, &out);
  // Takes ownership before the checks, so the converted value is freed on the failing return as
  // well as after it has been written.
  Converted owned(out);
  if (size < 1 || size > SCR_VALREF_MAX_VALUE || out == nullptr) return BXML_FAIL(BXML_ERR_CONVERT);
  return write_converted(ps, type, out);
}

int scr_write_valref(tml_parser_state* ps, const scr_valref_src& value) {
  return valref_write(ps, value.src, value.type, value.format);
}
