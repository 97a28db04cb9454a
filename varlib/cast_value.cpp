// The conversion matrix: one converter per pair of source and target types.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "utils/common/base64.h"
#include "utils/common/calendar.h"
#include "utils/common/hex_codec.h"
#include "varlib/cast.h"
#include "varlib/cast_support.h"
#include "varlib/datetime.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"
#include "varlib/varlib_errors.h"

namespace {

// One conversion: output buffer and its size, the source (never null: a
// null source is replaced by its type's empty value first), the formatter.
using converter = int (*)(void* out, int size, const void* value, const char* formatter);

const char* string_chars(const void* value) { return static_cast<const char*>(value); }

// Copies a fixed-size value whole or not at all: a 4-byte integer into a 3-byte buffer writes
// nothing and gives 0, which callers can tell from the negative error codes.
int put_fixed(void* out, int size, const void* value, std::size_t n) {
  if (out == nullptr || size < static_cast<int>(n)) return 0;
  std::memcpy(out, value, n);
  return static_cast<int>(n);
}

// A text copied, cut to the buffer.
int put_text(void* out, int size, std::string_view text) {
  if (out == nullptr || size <= 0) return 0;
  // One byte is kept for the terminator: "HELLO" into 4 bytes copies "HEL", and the result is 4,
  // terminator included.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  static_cast<char*>(out)[n] = '\0';
  return static_cast<int>(n + 1);
}

// An opaque head in `out` for `length` bytes that follow it.
tml_opaque* opaque_head(void* out, std::size_t length) {
  auto* head = static_cast<tml_opaque*>(out);
  // The length field has 16 bits, so callers must keep `length` within them; string_to_opaque caps
  // its room for this.
  head->length = static_cast<uint16_t>(length);
  // The pointer leads into the same buffer, right behind the head. A plain byte copy of the buffer
  // would therefore still point into the old one.
  head->bytes = length == 0 ? nullptr : static_cast<uint8_t*>(out) + TML_OPAQUE_HEAD;
  return head;
}

// Text through a string or integer mask.
int put_formatted(void* out, int size, const char* text, tml_variable_type type, const char* formatter) {
  if (!has_formatter(formatter)) return put_text(out, size, text);
  // Gives Format's result unchanged, so a bad mask or a misfit comes back as a negative code.
  return Format(text, formatter, type, FRMT_MODE_FORMAT, out, size);
}

int copy_int(void* out, int size, const void* value, const char*) {
  return put_fixed(out, size, value, sizeof(int32_t));
}

int copy_date(void* out, int size, const void* value, const char*) {
  return put_fixed(out, size, value, sizeof(tml_datetime));
}

int copy_string(void* out, int size, const void* value, const char* formatter) {
  return put_formatted(out, size, string_chars(value), TML_VAR_STRING, formatter);
}

int copy_opaque(void* out, int size, const void* value, const char*) {
  // The head must fit whole; only the bytes after it may be cut.
  if (out == nullptr || size < static_cast<int>(TML_OPAQUE_HEAD)) return 0;
  const auto* src = static_cast<const tml_opaque*>(value);
  const std::size_t room = static_cast<std::size_t>(size) - TML_OPAQUE_HEAD;
  // A null pointer counts as no bytes whatever the length says. With room for 6 after the head, a
  // 10-byte value is cut to 6 and the new head says 6.
  const std::size_t length = src->bytes == nullptr ? 0 : std::min<std::size_t>(src->length, room);
  tml_opaque* head = opaque_head(out, length);
  if (length != 0) std::memcpy(head->bytes, src->bytes, length);
  return static_cast<int>(TML_OPAQUE_HEAD + length);
}

int int_to_string(void* out, int size, const void* value, const char* formatter) {
  // The longest text, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, *static_cast<const int32_t*>(value));
  return put_formatted(out, size, text, TML_VAR_INT, formatter);
}

int int_to_date(void* out, int size, const void* value, const char*) {
  const int32_t seconds = *static_cast<const int32_t*>(value);
  // Seconds after 1970: a negative count has no date here.
  if (seconds < 0) return VARLIB_ERR_PROHIBITED_CAST;
  // Built in a local first, so that a buffer too small for a date is left untouched. The result is
  // local time in the current time zone.
  tml_datetime dt{};
  SecSinceEpoch2Date(&dt, static_cast<uint32_t>(seconds));
  return put_fixed(out, size, &dt, sizeof dt);
}

// Takes the mask off if there is one, then reads a decimal number that must fill the whole text
// and fit 32 bits. Any failure of the number itself is a prohibited cast; a failure of the mask
// keeps its own code.
int string_to_int(void* out, int size, const void* value, const char* formatter) {
  const char* text = string_chars(value);
  std::string bare;
  if (has_formatter(formatter)) {
    // Mode 0 takes a mask off instead of putting it on. The size is asked for first, and a
    // negative answer is an error code that must not reach resize.
    const int room = FormattedSize(text, formatter, TML_VAR_INT, 0);
    if (room < 0) return room;
    bare.resize(static_cast<std::size_t>(room));
    const int rc = Format(text, formatter, TML_VAR_INT, 0, bare.data(), room);
    if (rc < 0) return rc;
    bare.resize(std::strlen(bare.c_str()));
    // Taken only after the last resize, which may move the characters.
    text = bare.c_str();
  }
  char* end = nullptr;
  // The strto functions set errno on overflow but never clear it, so an old ERANGE would refuse a
  // good number.
  errno = 0;
  long long number = 0;
  // The formatter decides whether a sign may appear; with none given, the default integer
  // formatter does.
  if (VarlibSignFormatter(formatter) != 0) {
    number = std::strtoll(text, &end, 10);
  } else {
    // strtoull would wrap a "-" text round to a large number.
    const char* first = text;
    while (*first == ' ' || (*first >= '\t' && *first <= '\r')) ++first;
    // The blanks that strtoull itself skips are passed first, so "  -5" is refused just as "-5"
    // is.
    if (*first == '-') return VARLIB_ERR_PROHIBITED_CAST;
    const unsigned long long u = std::strtoull(text, &end, 10);
    // A count too large is replaced by LLONG_MAX so that the range check below refuses it:
    // 3000000000 is above 2147483647. A direct cast could turn a huge count negative, even into
    // the accepted range.
    number = u > static_cast<unsigned long long>(INT32_MAX) ? LLONG_MAX : static_cast<long long>(u);
  }
  // "12a" stops at the "a" and is refused. An empty text passes and gives 0, the same as the empty
  // integer.
  if (*end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
    return VARLIB_ERR_PROHIBITED_CAST;
  const int32_t result = static_cast<int32_t>(number);
  return put_fixed(out, size, &result, sizeof result);
}

int string_to_date(void* out, int size, const void* value, const char* formatter) {
  // A date always needs a pattern to be read by, so a missing one is replaced by the default.
  if (!has_formatter(formatter)) formatter = VarlibDefaultFormatter(TML_VAR_DATE);
  tml_datetime dt{};
  const int rc = Format(value, formatter, TML_VAR_DATE, 0, &dt, sizeof dt);
  if (rc < 0) return rc;
  // Parsing only collects digits and would take month 13; the ranges are checked here. An empty
  // text gives the empty date, which passes.
  if (const int bad = ValidateDatetime(&dt); bad < 0) return bad;
  return put_fixed(out, size, &dt, sizeof dt);
}

// Decodes straight into the caller's buffer behind the space for the head, which saves a second
// buffer. The head is written last, because the length is known only after decoding; after an
// error the buffer holds no usable value.
int string_to_opaque(void* out, int size, const void* value, const char* formatter) {
  if (out == nullptr || size < static_cast<int>(TML_OPAQUE_HEAD)) return 0;
  const std::string_view text = string_chars(value);
  const opaq_format format = varlib_opaque_format(formatter);
  std::size_t room = static_cast<std::size_t>(size) - TML_OPAQUE_HEAD;
  // Limits the decoded bytes to 65535, the most that the head's length field can state.
  room = std::min<std::size_t>(room, UINT16_MAX);
  const std::span<uint8_t> bytes(static_cast<uint8_t*>(out) + TML_OPAQUE_HEAD, room);
  const int n = format == OPAQ_HEX_FORMAT ? hex_decode(text, bytes) : base64_decode(text, bytes);
  if (n < 0) return VARLIB_ERR_FORMATTING;
  opaque_head(out, static_cast<std::size_t>(n));
  return static_cast<int>(TML_OPAQUE_HEAD) + n;
}

int opaque_to_string(void* out, int size, const void* value, const char* formatter) {
  if (out == nullptr || size <= 0) return 0;
  const auto* src = static_cast<const tml_opaque*>(value);
  auto* text = static_cast<char*>(out);
  // The buffer holds a valid empty text from here on; for an empty value that is the whole result,
  // one byte for the terminator.
  text[0] = '\0';
  if (src->length == 0 || src->bytes == nullptr) return 1;
  const std::span<const uint8_t> bytes(src->bytes, src->length);
  const std::span<char> target(text, static_cast<std::size_t>(size));
  const std::size_t n = varlib_opaque_format(formatter) == OPAQ_HEX_FORMAT ? hex_encode(bytes, target)
                                                                            : base64_encode(bytes, target);
  return static_cast<int>(n);
}

int date_to_string(void* out, int size, const void* value, const char* formatter) {
  const auto* dt = static_cast<const tml_datetime*>(value);
  // Checked before formatting, so that an out-of-range field gives its own code and not a
  // formatting error. The empty date passes and becomes an empty text.
  if (const int bad = ValidateDatetime(dt); bad < 0) return bad;
  if (!has_formatter(formatter)) formatter = VarlibDefaultFormatter(TML_VAR_DATE);
  return Format(dt, formatter, TML_VAR_DATE, FRMT_MODE_FORMAT, out, size);
}

int date_to_int(void* out, int size, const void* value, const char*) {
  const auto* dt = static_cast<const tml_datetime*>(value);
  if (const int bad = ValidateDatetime(dt); bad < 0) return bad;
  const uint32_t seconds = date_sec_sinc_epoch(dt);
  // From 2038 on the count no longer fits an integer variable.
  if (seconds > static_cast<uint32_t>(INT32_MAX)) return VARLIB_ERR_PROHIBITED_CAST;
  // Cannot change the value, since larger counts were refused above.
  const int32_t result = static_cast<int32_t>(seconds);
  return put_fixed(out, size, &result, sizeof result);
}

// Indexed by source type, then target type; null: prohibited.
constexpr converter converter_matrix[4][4] = {
    /* int    */ {copy_int, int_to_string, nullptr, int_to_date},
    /* string */ {string_to_int, copy_string, string_to_opaque, string_to_date},
    /* opaque */ {nullptr, opaque_to_string, copy_opaque, nullptr},
    /* date   */ {date_to_int, date_to_string, nullptr, copy_date},
};

}  // namespace

// The values are static, so the pointer stays valid after the call; callers must not free it.
const void* varlib_empty_value(tml_variable_type type) {
  static const int32_t zero = 0;
  static const tml_opaque no_bytes{0, nullptr};
  static const tml_datetime no_date{};
  switch (type) {
    case TML_VAR_INT: return &zero;
    case TML_VAR_STRING: return "";
    case TML_VAR_OPAQUE: return &no_bytes;
    default: return &no_date;
  }
}

bool varlib_cast_allowed(int valtype, int targtype) {
  // Both types are checked before they index the matrix, which has only four rows and columns.
  return tml_type_valid(valtype) && tml_type_valid(targtype) && converter_matrix[valtype][targtype] != nullptr;
}

int VarlibCastValue(void* outbuf, int bufsize, tml_variable_type targtype, const void* value,
                    tml_variable_type valtype, const char* formatter) {
  // Must come first: the matrix holds null for prohibited pairs, and calling one would crash.
  if (!varlib_cast_allowed(valtype, targtype)) return VARLIB_ERR_PROHIBITED_CAST;
  if (value == nullptr) {
    // A null source converts as its type's empty value, except that the
    // empty integer is no count of seconds: it gives the empty date.
    if (valtype == TML_VAR_INT && targtype == TML_VAR_DATE)
      return copy_date(outbuf, bufsize, varlib_empty_value(TML_VAR_DATE), nullptr);
    // From here on the converters can read through the pointer without a check. A null string cast
    // to an integer gives 0, and a null integer cast to a string gives "0" when no formatter is
    // set.
    value = varlib_empty_value(valtype);
  }
  return converter_matrix[valtype][targtype](outbuf, bufsize, value, formatter);
}
