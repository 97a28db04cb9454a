// Appending to a screen image: the compiler's output buffer is the parser
// state's buf_start, buf and buf_limit.
//
// Every append returns 0, or BXML_ERR_SCREEN_TOO_BIG when the bytes would
// reach buf_limit (a buffer always keeps one byte free) or would put an
// offset beyond 16 bits. Nothing is written by a failing append. Offsets are
// counted from buf_start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/scr_layout.h"

// The offset of the write position.
std::size_t scr_offset(const tml_parser_state* ps);
// 0 when `n` more bytes fit, else BXML_ERR_SCREEN_TOO_BIG.
int scr_room(const tml_parser_state* ps, std::size_t n);

int scr_put8(tml_parser_state* ps, uint8_t v);
int scr_put16(tml_parser_state* ps, uint16_t v);
int scr_put32(tml_parser_state* ps, uint32_t v);
int scr_put_bytes(tml_parser_state* ps, std::span<const uint8_t> bytes);
// Appends a string and its 0 byte; null is written as the empty string.
int write_string(tml_parser_state* ps, const char* str);

// Appends `n` zero bytes to be filled later, and tells their offset.
int scr_reserve(tml_parser_state* ps, std::size_t n, std::size_t* at);
// A 16-bit placeholder (for a NEXT or END), filled later by scr_patch16.
inline int scr_reserve16(tml_parser_state* ps, std::size_t* at) { return scr_reserve(ps, 2, at); }
// Fills a 16-bit value at offset `at`, which must lie before the write position.
void scr_patch16(tml_parser_state* ps, std::size_t at, uint16_t value);
// Fills one byte at offset `at` (a count known only later).
void scr_patch8(tml_parser_state* ps, std::size_t at, uint8_t value);
// Fills the placeholder at `at` with the offset of the write position.
void scr_patch_here(tml_parser_state* ps, std::size_t at);

// The header: 18 zero bytes at the start of the buffer, then the sections.
int scr_header_start(tml_parser_state* ps);
// Records the write position as the start of the section whose offset is
// kept at header position `field` (SCR_HDR_*).
void scr_mark_section(tml_parser_state* ps, std::size_t field);
// Completes the header: the length, 0 at offset 4, the screen type.
void scr_header_finish(tml_parser_state* ps, ScrType type);

// Puts the write position back where a record started when one of its parts
// does not fit, so that a failing record leaves nothing behind:
//   ScrRollback undo(ps); int rc = ...; if (rc == 0) rc = ...; return undo(rc);
class ScrRollback {
 public:
  explicit ScrRollback(tml_parser_state* ps) : ps_(ps), start_(ps->buf) {}
  int operator()(int rc) const {
    if (rc != 0) ps_->buf = start_;
    return rc;
  }

 private:
  tml_parser_state* ps_;
  uint8_t* start_;
};
