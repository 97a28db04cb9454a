// Hexadecimal and BCD conversions of the chip-card parser: amounts and dates
// packed for the kernel, AIDs and tags shown to pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// `val` modulo 10^10 as ten BCD digits, right-aligned in `len` bytes: at most
// the last five bytes carry digits, leading bytes are zero.
void long_bcd(uint8_t* buf, int len, uint64_t val);
// `len` BCD bytes as an unsigned number (a nibble above 9 counts as its value).
uint64_t bcda_long(const uint8_t* buf, int len);
// `len` upper-case hexadecimal digits of `src`, without a terminator; an odd
// `len` starts with the low half of the first byte.
void hex_asc(char* dst, const uint8_t* src, int len);
// hex_asc followed by the terminator.
void hex_str(char* dst, const uint8_t* src, int len);
// Hexadecimal text (blanks skipped) into bytes: at most *length bytes, the
// count written back. 0, or -1 for an odd number of digits, a character that
// is not a digit, or more bytes than *length.
int pack(const char* text, uint8_t* out, int* length);
// `lsrc` bytes as upper-case hexadecimal text, terminated (2 * lsrc + 1 bytes).
void unpack(char* dst, const uint8_t* src, int lsrc);
// 1 for a non-empty text of hexadecimal digits only, else 0.
int IsHexaString(const char* text);
// `bytes` as upper-case hexadecimal text, as unpack writes it.
std::string hex_text(std::span<const uint8_t> bytes);
// The bytes of a text of hexadecimal digits only (no blanks) into `out`: their
// count, or nullopt for an empty text, an odd number of digits, any other
// character, or more bytes than `out` holds.
std::optional<std::size_t> hex_parse(std::string_view text, std::span<uint8_t> out);
// A 16-bit tag, high byte first.
void utag_to_tag(uint16_t tag, uint8_t* out);
