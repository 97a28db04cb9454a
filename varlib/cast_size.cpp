// Buffer sizes of the conversions.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "utils/common/base64.h"
#include "utils/common/char_class.h"
#include "utils/common/hex_codec.h"
#include "varlib/cast.h"
#include "varlib/cast_support.h"
#include "varlib/formatter.h"
#include "varlib/varlib_errors.h"

namespace {

using zuk::is_space;

// The padding sign '=' is left out on purpose, as it stands for no data; blanks and line breaks do
// not count either.
bool base64_symbol(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Size of a text formatted as `type`, or plainly copied without a formatter.
int text_size(const char* text, tml_variable_type type, const char* formatter) {
  if (!has_formatter(formatter)) return static_cast<int>(std::strlen(text) + 1);
  return FormattedSize(text, formatter, type, FRMT_MODE_FORMAT);
}

// `val` is not null here: VarlibGetCastSize has already put the type's empty value in its place.
int to_string_size(const void* val, tml_variable_type valtype, const char* formatter) {
  switch (valtype) {
    case TML_VAR_STRING: return text_size(static_cast<const char*>(val), TML_VAR_STRING, formatter);
    case TML_VAR_INT: {
      // The longest text, "-2147483648", takes 11 characters and a NUL, so 16 bytes are enough.
      char text[16];
      std::snprintf(text, sizeof text, "%" PRId32, *static_cast<const int32_t*>(val));
      return text_size(text, TML_VAR_INT, formatter);
    }
    case TML_VAR_OPAQUE: {
      const std::size_t length = static_cast<const tml_opaque*>(val)->length;
      // For opaque values the formatter names an encoding and is not a mask, so an unknown one
      // means Base64 and is no error.
      const bool hex = varlib_opaque_format(formatter) == OPAQ_HEX_FORMAT;
      return static_cast<int>(hex ? hex_size(length) : base64_size(length));
    }
    case TML_VAR_DATE:
      if (!has_formatter(formatter)) return 11;  // "YYYY/MM/DD"
      return FormattedSize(val, formatter, TML_VAR_DATE, FRMT_MODE_FORMAT);
    default: return VARLIB_ERR_PROHIBITED_CAST;
  }
}

int to_opaque_size(const void* val, tml_variable_type valtype, const char* formatter) {
  std::size_t bytes = 0;
  if (valtype == TML_VAR_STRING)
    bytes = varlib_opaque_text_bytes(static_cast<const char*>(val), varlib_opaque_format(formatter));
  else if (valtype == TML_VAR_OPAQUE)
    bytes = static_cast<const tml_opaque*>(val)->length;
  else
    return VARLIB_ERR_PROHIBITED_CAST;
  // The length of an opaque value is 16 bits.
  if (bytes > std::numeric_limits<uint16_t>::max()) return VARLIB_ERR_FORMATTING;
  // The bytes follow the head directly in one buffer: the text "TWFu" needs TML_OPAQUE_HEAD + 3.
  return static_cast<int>(TML_OPAQUE_HEAD + bytes);
}

}  // namespace

// The comparison is exact, so "HEX" or "hex " selects Base64.
opaq_format varlib_opaque_format(const char* formatter) {
  return formatter != nullptr && std::strcmp(formatter, "hex") == 0 ? OPAQ_HEX_FORMAT : OPAQ_BASE64_FORMAT;
}

// Only counts, and does not check that the text is valid in its encoding.
std::size_t varlib_opaque_text_bytes(std::string_view text, opaq_format format) {
  std::size_t count = 0;
  if (format == OPAQ_HEX_FORMAT) {
    // One byte per blank-separated number.
    bool in_number = false;
    // A number is counted at its first character, so its length and repeated blanks do not matter:
    // "1F  2 a0" gives 3.
    for (char c : text) {
      const bool blank = is_space(c);
      if (!blank && !in_number) ++count;
      in_number = !blank;
    }
    return count;
  }
  for (char c : text) count += base64_symbol(c) ? 1 : 0;
  // Each symbol carries 6 bits, and a rest below 8 bits is dropped: "TWE=" has 3 symbols, 18 bits,
  // hence 2 bytes. Multiplying first matters, as 3 / 8 would already be 0.
  return count * 6 / 8;
}

// VarlibConvert allocates exactly this size and gives it to VarlibCastValue as the limit, so the
// two must agree on every conversion. Integer and date targets have a fixed size, so their text is
// not looked at here and may still be refused when converted.
int VarlibGetCastSize(const void* val, tml_variable_type valtype, tml_variable_type targtype,
                      const char* formatter) {
  // Checked first, so a prohibited pair is refused whatever the value, null included.
  if (!varlib_cast_allowed(valtype, targtype)) return VARLIB_ERR_PROHIBITED_CAST;
  // Sized as converted: a null integer shown through a mask is "0" in it.
  if (val == nullptr) val = varlib_empty_value(valtype);
  switch (targtype) {
    case TML_VAR_INT: return sizeof(int32_t);
    case TML_VAR_DATE: return sizeof(tml_datetime);
    case TML_VAR_OPAQUE: return to_opaque_size(val, valtype, formatter);
    case TML_VAR_STRING: return to_string_size(val, valtype, formatter);
    default: return VARLIB_ERR_PROHIBITED_CAST;
  }
}
