// The entries of the format engine.
#include <algorithm>
#include <cstring>
#include <string>

#include "utils/common/long_str_overflow.h"
#include "varlib/format_engine.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"
#include "varlib/varlib.h"

namespace {

// Text of one run, kept per thread so that formatting allocates nothing
// once warm.
std::string& scratch() {
  // The one text is shared by the whole thread: a reference from scratch() loses its content at
  // the next call, so an entry must copy its result out before another entry runs. Clearing
  // normally keeps the memory for reuse.
  thread_local std::string text;
  text.clear();
  return text;
}

// The value is left out of the line: hidden positions must not reach the trace.
int report(int code, const char* formatter, tml_variable_type type) {
  return VarlibErrPrepare(code, nullptr, formatter, nullptr, type, TML_VAR_ERROR);
}

// Copies text into a buffer of `size` bytes, cut to fit; the bytes written.
int put_text(const std::string& text, void* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  auto* dst = static_cast<char*>(out);
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
  return static_cast<int>(n + 1);
}

// The names are compared exactly, so "HEX" is refused; no formatter at all is accepted.
bool opaque_formatter_valid(const char* formatter) {
  return formatter == nullptr || *formatter == '\0' || std::strcmp(formatter, "base64") == 0 ||
         std::strcmp(formatter, "hex") == 0;
}

const char* text_or_empty(const void* data) { return data == nullptr ? "" : static_cast<const char*>(data); }

}  // namespace

// One entry for both directions. FORMAT puts a value into its mask, and without it the text is
// read back. INPUT changes the result from a byte count to the hint of what may be typed next, and
// MEASURE gives the result without writing. Errors are negative.
int Format(const void* inp_data, const char* formatter, tml_variable_type type, uint8_t mode, void* out_data,
           int out_size) {
  if (type == TML_VAR_OPAQUE) {
    // An encoding name only; the casts do the encoding.
    if (!opaque_formatter_valid(formatter)) return report(VARLIB_ERR_INVALID_FORMATTER, formatter, type);
    return (mode & FRMT_MODE_MEASURE) != 0 ? 0 : VARLIB_ERR_FORMATTING;
  }
  if (!tml_type_valid(type)) return VARLIB_ERR_FORMATTING;
  auto mask = frmt_compile(type, formatter);
  // Only formatter errors are traced here; errors from the value are returned silently, for the
  // caller to report.
  if (!mask) return report(mask.error(), formatter, type);
  const bool input = (mode & FRMT_MODE_INPUT) != 0;
  const bool measure = (mode & FRMT_MODE_MEASURE) != 0;
  std::string& text = scratch();
  int hint = 0;

  // Reading a date gives a structure, not text, so this direction ends here and does not share the
  // text path below.
  if (type == TML_VAR_DATE && (mode & FRMT_MODE_FORMAT) == 0) {
    tml_datetime dt{};
    if (const int rc = frmt_date_parse(**mask, text_or_empty(inp_data), mode, &dt, &hint); rc < 0) return rc;
    // Answered before the output is looked at, so a measuring call may pass no buffer.
    if (measure) return input ? hint : static_cast<int>(sizeof dt);
    if (out_data == nullptr || out_size < static_cast<int>(sizeof dt)) return VARLIB_ERR_FORMATTING;
    std::memcpy(out_data, &dt, sizeof dt);
    return input ? hint : static_cast<int>(sizeof dt);
  }
  int rc;
  if (type == TML_VAR_DATE) {
    const tml_datetime empty{};
    const auto* dt = inp_data == nullptr ? &empty : static_cast<const tml_datetime*>(inp_data);
    rc = frmt_date_format(**mask, *dt, mode, text);
    // A formatted date is always complete, so nothing more can be typed.
    hint = FRMT_NEXT_FULL;
  } else {
    rc = frmt_walk(**mask, text_or_empty(inp_data), mode, text, &hint);
  }
  if (rc < 0) return rc;
  // The extra byte is the terminator, as put_text counts it too.
  if (measure) return input ? hint : static_cast<int>(text.size() + 1);
  const int written = put_text(text, out_data, out_size);
  return input ? hint : written;
}

// Gives the buffer size for a later Format call with the same data, formatter and mode.
// string_to_int depends on this, so the two must agree on how masks and modes are treated.
int FormattedSize(const void* data, const char* formatter, tml_variable_type type, uint8_t mode) {
  if (type == TML_VAR_OPAQUE || !tml_type_valid(type)) return VARLIB_ERR_FORMATTING;
  auto mask = frmt_compile(type, formatter);
  if (!mask) return report(mask.error(), formatter, type);
  if (type == TML_VAR_DATE) {
    // Read back, a date has a fixed size, whatever the pattern.
    if ((mode & FRMT_MODE_FORMAT) == 0) return static_cast<int>(sizeof(tml_datetime));
    return frmt_date_size(**mask, mode);
  }
  return frmt_walk_size(**mask, text_or_empty(data), mode);
}

namespace {

// The mask and mode for text typed into an input of `type`.
struct TypedText {
  frmt_mask_ptr mask;
  uint8_t mode;
};

// Picks the mask and completes the mode in one place, so that formatting typed text and sizing its
// buffer cannot drift apart.
zuk::Result<TypedText> typed_text_mask(tml_variable_type type, const char* formatter, uint8_t mode) {
  if (type == TML_VAR_STRING || type == TML_VAR_INT) {
    auto mask = frmt_compile(type, formatter);
    if (!mask) return zuk::Error{mask.error()};
    return TypedText{*mask, (*mask)->zeros_lead() ? static_cast<uint8_t>(mode | FRMT_MODE_ZERO_PLACEHOLDERS) : mode};
  }
  if (type == TML_VAR_DATE) {
    auto mask = frmt_compile(type, formatter);
    if (!mask) return zuk::Error{mask.error()};
    // A partly typed date is not yet a date, so its characters are walked through the pattern's
    // input mask like ordinary text.
    return TypedText{(*mask)->input_mask, static_cast<uint8_t>(mode | FRMT_MODE_ZERO_PLACEHOLDERS)};
  }
  return zuk::Error{VARLIB_ERR_FORMATTING};
}

constexpr uint8_t kTypingMode = FRMT_MODE_INPUT | FRMT_MODE_FORMAT;

}  // namespace

int VarlibFormatString(char* outstr, const char* instr, tml_variable_type type, const char* formatter,
                       uint8_t dont_hide, uint8_t dont_validate) {
  // Without a formatter `outstr` is not written, not even a terminator.
  if (formatter == nullptr) return FRMT_NEXT_FULL;
  const char* text = text_or_empty(instr);
  // Checked on the raw text before any mask is applied; this result is returned without a trace
  // line.
  if (type == TML_VAR_INT && long_str_overflow(text) != 0) return FRMT_INT_OVERFLOW;
  uint8_t mode = kTypingMode;
  if (dont_hide != 0) mode |= FRMT_MODE_DONT_HIDE_LAST;
  if (dont_validate != 0) mode |= FRMT_MODE_DONT_VALIDATE_LAST;
  auto typed = typed_text_mask(type, formatter, mode);
  if (!typed) return report(typed.error(), formatter, type);
  std::string& out = scratch();
  int hint = 0;
  if (const int rc = frmt_walk(*typed->mask, text, typed->mode, out, &hint); rc < 0)
    return report(rc, formatter, type);
  // The caller's buffer holds VarlibFormatStringSize bytes.
  put_text(out, outstr, VarlibFormatStringSize(instr, type, formatter));
  return hint;
}

int VarlibFormatStringSize(const char* instr, tml_variable_type type, const char* formatter) {
  // Room for a terminator alone.
  if (formatter == nullptr) return 1;
  // Sized for the larger of the modes VarlibFormatString may use.
  auto typed = typed_text_mask(type, formatter, kTypingMode | FRMT_MODE_DONT_VALIDATE_LAST);
  // The result may be a negative code, so it must be checked before it is used as a size.
  if (!typed) return report(typed.error(), formatter, type);
  return frmt_walk_size(*typed->mask, text_or_empty(instr), typed->mode);
}

int VarlibFormatterValidate(const char* formatter, tml_variable_type type) {
  if (!tml_type_valid(type)) return report(VARLIB_ERR_TYPE, formatter, type);
  if (type == TML_VAR_OPAQUE) {
    return opaque_formatter_valid(formatter) ? 0 : report(VARLIB_ERR_INVALID_FORMATTER, formatter, type);
  }
  // Compiling is the whole check: a formatter is valid exactly when a mask can be built from it.
  auto mask = frmt_compile(type, formatter);
  return mask ? 0 : report(mask.error(), formatter, type);
}

int VarlibSignFormatter(const char* formatter) {
  if (formatter == nullptr || *formatter == '\0') formatter = VarlibDefaultFormatter(TML_VAR_INT);
  // One leading "^" is passed over, so both "-" and "^-" at the start allow a sign.
  if (*formatter == '^') ++formatter;
  return *formatter == '-' ? 1 : 0;
}

// Writes the date without the pattern's literals. `str` must hold the size frmt_date_size gives
// for this mode, terminator included; an empty or null date writes an empty text.
int VarlibDatePureFormat(char* str, const tml_datetime* dt, const char* formatter) {
  constexpr uint8_t kMode = FRMT_MODE_FORMAT | FRMT_MODE_SKIP_LITERALS;
  auto mask = frmt_compile(TML_VAR_DATE, formatter);
  if (!mask) return report(mask.error(), formatter, TML_VAR_DATE);
  const tml_datetime empty{};
  std::string& out = scratch();
  if (const int rc = frmt_date_format(**mask, dt == nullptr ? empty : *dt, kMode, out); rc < 0)
    return report(rc, formatter, TML_VAR_DATE);
  put_text(out, str, frmt_date_size(**mask, kMode));
  return 0;
}

// Reads back a text without literals. The date is emptied first and the parser writes only on
// success, so after an error it stays empty.
int VarlibDatePureUnformat(tml_datetime* dt, const char* str, const char* formatter) {
  if (dt == nullptr) return report(VARLIB_ERR_FORMATTING, formatter, TML_VAR_DATE);
  *dt = tml_datetime{};
  auto mask = frmt_compile(TML_VAR_DATE, formatter);
  if (!mask) return report(mask.error(), formatter, TML_VAR_DATE);
  // INPUT lets the text stop early; parts not reached stay 0 instead of getting defaults. Ranges
  // are not checked here.
  constexpr uint8_t kMode = FRMT_MODE_SKIP_LITERALS | FRMT_MODE_INPUT;
  if (const int rc = frmt_date_parse(**mask, text_or_empty(str), kMode, dt, nullptr); rc < 0)
    return report(rc, formatter, TML_VAR_DATE);
  return 0;
}
