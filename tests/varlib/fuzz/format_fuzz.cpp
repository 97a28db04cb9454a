// Fuzz entry point of the format engine: a mask applied to a value of every
// type, in every mode, into exactly the room its size call promises. Bytes:
// the type (int, string, opaque, date, or none of them), the mode, the
// editing flags (bit 0 don't hide, bit 1 don't validate, bit 2 no mask),
// then the mask, a zero byte and the value: text, or for a date to format its
// fields in record order. What is written must fit the promised room whole:
// the same call into a larger room writes the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/varlib/fuzz_store.h"
#include "varlib/format_mask.h"
#include "varlib/formatter.h"

namespace {

using zuk_fuzz::expect;

constexpr char kUntouched = '\x7f';

tml_variable_type type_of(uint8_t b) {
  constexpr tml_variable_type kTypes[] = {TML_VAR_INT, TML_VAR_STRING, TML_VAR_OPAQUE, TML_VAR_DATE,
                                          static_cast<tml_variable_type>(7)};
  return kTypes[b % std::size(kTypes)];
}

// The date of the value's bytes, field by field (missing bytes are 0).
tml_datetime date_of(const std::string& value) {
  uint8_t b[10] = {};
  std::memcpy(b, value.data(), std::min(value.size(), sizeof b));
  tml_datetime dt{};
  dt.year = static_cast<uint16_t>(b[0] | b[1] << 8);
  dt.month = b[2];
  dt.day = b[3];
  dt.hours = b[4];
  dt.min = b[5];
  dt.sec = b[6];
  dt.msec = static_cast<uint16_t>(b[7] | b[8] << 8);
  dt.zone = static_cast<int8_t>(b[9]);
  return dt;
}

// Format into the promised room and into a larger one.
void check_format(const void* value, const char* mask, tml_variable_type type, uint8_t mode) {
  const int size = FormattedSize(value, mask, type, mode);
  if (size <= 0 || size > (1 << 20)) return;
  std::vector<char> exact(static_cast<std::size_t>(size), kUntouched);
  std::vector<char> large(static_cast<std::size_t>(size) * 2 + 64, kUntouched);
  const int rc = Format(value, mask, type, mode, exact.data(), size);
  const int rc_large = Format(value, mask, type, mode, large.data(), static_cast<int>(large.size()));
  expect(rc == rc_large, "the room changed the result");
  if (rc < 0 || (mode & FRMT_MODE_MEASURE) != 0) return;
  if (type == TML_VAR_DATE && (mode & FRMT_MODE_FORMAT) == 0) {
    expect(size == static_cast<int>(sizeof(tml_datetime)), "a date read back needs its record");
    return;
  }
  const std::size_t length = strnlen(large.data(), large.size());
  expect(length < static_cast<std::size_t>(size), "the text passes the size promised");
  expect(std::memcmp(exact.data(), large.data(), length + 1) == 0, "the text was cut to its room");
}

// VarlibFormatString into VarlibFormatStringSize bytes; a string or integer
// is formatted as Format does in input mode with the same mask, with zeros
// for placeholders exactly where the mask's rule for typed text wants them
// (an integer mask filled from the right, or of a single fixed position).
void check_typing(const char* text, const char* mask, tml_variable_type type, uint8_t flags) {
  const int room = VarlibFormatStringSize(text, type, mask);
  if (room <= 0 || room > (1 << 20)) return;
  std::vector<char> exact(static_cast<std::size_t>(room), kUntouched);
  const uint8_t dont_hide = flags & 1, dont_validate = (flags >> 1) & 1;
  const int rc = VarlibFormatString(exact.data(), text, type, mask, dont_hide, dont_validate);
  if (rc == FRMT_INT_OVERFLOW || mask == nullptr) {
    for (char c : exact) expect(c == kUntouched, "a refused text was written");
    return;
  }
  if (rc < 0) return;
  expect(std::memchr(exact.data(), 0, exact.size()) != nullptr, "the text has no end in its room");
  if (type == TML_VAR_DATE) return;
  auto compiled = frmt_compile(type, mask);
  expect(static_cast<bool>(compiled), "a mask that formatted does not compile");
  uint8_t mode = FRMT_MODE_INPUT | FRMT_MODE_FORMAT;
  if (dont_hide != 0) mode |= FRMT_MODE_DONT_HIDE_LAST;
  if (dont_validate != 0) mode |= FRMT_MODE_DONT_VALIDATE_LAST;
  if ((*compiled)->zeros_lead()) mode |= FRMT_MODE_ZERO_PLACEHOLDERS;
  std::vector<char> large(static_cast<std::size_t>(room) * 2 + 64, kUntouched);
  expect(Format(text, mask, type, mode, large.data(), static_cast<int>(large.size())) == rc,
         "editing and formatting disagree");
  const std::size_t length = strnlen(large.data(), large.size());
  expect(std::memcmp(exact.data(), large.data(), std::min(length + 1, exact.size())) == 0,
         "editing and formatting disagree, or the edited text was cut");
  expect(length < static_cast<std::size_t>(room), "the edited text passes its size");
}

// A mask known to work formats as the tests have it.
bool start() {
  if (zuk_fuzz::start_store("format") == nullptr) return false;
  char out[16];
  return Format("1234567", "n3-n4", TML_VAR_STRING, FRMT_MODE_FORMAT, out, sizeof out) == 9 &&
         std::strcmp(out, "123-4567") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size < 3 || size > 4096) return 0;
  const tml_variable_type type = type_of(data[0]);
  const uint8_t mode = data[1];
  const uint8_t flags = data[2];
  const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t nul = rest.find('\0');
  const std::string mask_text = rest.substr(0, nul);
  const std::string value = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
  const char* mask = (flags & 4) != 0 ? nullptr : mask_text.c_str();

  if (type == TML_VAR_DATE && (mode & FRMT_MODE_FORMAT) != 0) {
    const tml_datetime dt = date_of(value);
    check_format(&dt, mask, type, mode);
  } else {
    check_format(value.c_str(), mask, type, mode);
  }
  check_typing(value.c_str(), mask, type, flags);
  return 0;
}
