/*
 * Each token's room is checked before its first byte is stored, so a refused write leaves buffer
 * and position unchanged; numbers become text first and go out through write_string.
 */
#include "browser/tmlparse/bxml_writer.h"

#include <cstdio>
#include <cstring>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_trace.h"

namespace {

std::size_t room(const uint8_t* pos, const uint8_t* limit) {
  return pos < limit ? static_cast<std::size_t>(limit - pos) : 0;
}

}  // namespace

int write_string(uint8_t** pos, const uint8_t* limit, const char* str) {
  const std::size_t length = str != nullptr ? std::strlen(str) : 0;
  if (room(*pos, limit) < length + 2) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  uint8_t* out = *pos;
  *out++ = BXML_STR_I;
  if (length != 0) std::memcpy(out, str, length);
  out += length;
  *out++ = 0;
  *pos = out;
  return 0;
}

int write_ulong(uint8_t** pos, const uint8_t* limit, uint32_t val) {
  // A fixed demand, whatever the value: 7 would fill 3 bytes but is still refused with 11 free.
  if (room(*pos, limit) < 12) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  char digits[11];
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(val));
  return write_string(pos, limit, digits);
}
