/*
 * Appends to the compiler's output buffer and fills in earlier placeholders. Each append asks for
 * room first, so a failing one leaves the buffer and the position as they were. The header start
 * comes first, a section is marked before its records are appended, and the header finish comes
 * last because it takes the length from the write position.
 */
#include "browser/tmlparse/scr_out.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "browser/tmlparse/bxml_errors.h"
#include "utils/common/byte_order.h"

namespace {

// The whole buffer as written so far, for patches.
std::span<uint8_t> written(tml_parser_state* ps) {
  return {ps->buf_start, scr_offset(ps)};
}

}  // namespace

std::size_t scr_offset(const tml_parser_state* ps) {
  return static_cast<std::size_t>(ps->buf - ps->buf_start);
}

int scr_room(const tml_parser_state* ps, std::size_t n) {
  // Also keeps the subtraction below from wrapping around when buf has reached the limit.
  if (ps->buf == nullptr || ps->buf >= ps->buf_limit) return BXML_ERR_SCREEN_TOO_BIG;
  // One byte stays free, and no byte may lie at an offset beyond 16 bits.
  const std::size_t left = static_cast<std::size_t>(ps->buf_limit - ps->buf) - 1;
  const std::size_t offset = scr_offset(ps);
  // At offset 0 of a 65536-byte buffer both limits are 65535; in a 32768-byte buffer the first
  // one, 32767, decides.
  const std::size_t left16 = offset <= SCR_MAX_IMAGE ? SCR_MAX_IMAGE - offset : 0;
  return n <= std::min(left, left16) ? 0 : BXML_ERR_SCREEN_TOO_BIG;
}

int scr_put8(tml_parser_state* ps, uint8_t v) {
  if (const int rc = scr_room(ps, 1)) return rc;
  *ps->buf++ = v;
  return 0;
}

int scr_put16(tml_parser_state* ps, uint16_t v) {
  if (const int rc = scr_room(ps, 2)) return rc;
  zuk::le::write16({ps->buf, 2}, 0, v);
  ps->buf += 2;
  return 0;
}

int scr_put32(tml_parser_state* ps, uint32_t v) {
  if (const int rc = scr_room(ps, 4)) return rc;
  zuk::le::write32({ps->buf, 4}, 0, v);
  ps->buf += 4;
  return 0;
}

int scr_put_bytes(tml_parser_state* ps, std::span<const uint8_t> bytes) {
  if (const int rc = scr_room(ps, bytes.size())) return rc;
  if (!bytes.empty()) std::memcpy(ps->buf, bytes.data(), bytes.size());
  ps->buf += bytes.size();
  return 0;
}

int write_string(tml_parser_state* ps, const char* str) {
  const std::size_t length = str != nullptr ? std::strlen(str) : 0;
  // Room for the text and its 0 byte is asked for in one go, so no unterminated text is left
  // behind.
  if (const int rc = scr_room(ps, length + 1)) return rc;
  if (length != 0) std::memcpy(ps->buf, str, length);
  ps->buf[length] = 0;
  ps->buf += length + 1;
  return 0;
}

int scr_reserve(tml_parser_state* ps, std::size_t n, std::size_t* at) {
  if (const int rc = scr_room(ps, n)) return rc;
  *at = scr_offset(ps);
  // Memory after a rollback may hold old bytes, and a NEXT that is not filled later must read as
  // 0, the end of its chain.
  std::memset(ps->buf, 0, n);
  ps->buf += n;
  return 0;
}

void scr_patch16(tml_parser_state* ps, std::size_t at, uint16_t value) {
  assert(at + 2 <= scr_offset(ps));
  zuk::le::write16(written(ps), at, value);
}

void scr_patch8(tml_parser_state* ps, std::size_t at, uint8_t value) {
  assert(at < scr_offset(ps));
  written(ps)[at] = value;
}

void scr_patch_here(tml_parser_state* ps, std::size_t at) {
  // scr_room keeps every offset within 16 bits.
  scr_patch16(ps, at, static_cast<uint16_t>(scr_offset(ps)));
}

int scr_header_start(tml_parser_state* ps) {
  // Drops whatever the buffer held before. A section that is not marked afterwards keeps offset 0
  // and so counts as absent.
  ps->buf = ps->buf_start;
  std::size_t at = 0;
  return scr_reserve(ps, SCR_HEADER_SIZE, &at);
}

void scr_mark_section(tml_parser_state* ps, std::size_t field) {
  scr_patch_here(ps, field);
}

void scr_header_finish(tml_parser_state* ps, ScrType type) {
  scr_patch_here(ps, SCR_HDR_LENGTH);
  std::span<uint8_t> image = written(ps);
  image[4] = 0;
  image[SCR_HDR_TYPE] = type;
}
