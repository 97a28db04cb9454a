// The hexadecimal and BCD forms of binary values, the one codec of the tree:
// the spaced form of the store's values (each byte as two lower-case digits,
// bytes separated by one blank: "0a ff 10"), the packed form the chip-card
// parser and the PIN entry exchange ("0AFF10"), and BCD numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The value of one hexadecimal digit of either case, or -1.
int hex_digit_value(char c);

// Text length of `bin_size` bytes, with the terminator (1 for no bytes).
constexpr std::size_t hex_size(std::size_t bin_size) { return bin_size < 1 ? 1 : 3 * bin_size; }

// Encodes `src` into `trg`. Returns the characters written including the
// terminator: 3 * src.size(), or trg.size() when the target is too small (the
// text is then cut to trg.size() - 1 characters). An empty source or target
// writes nothing and returns 0.
std::size_t hex_encode(std::span<const std::uint8_t> src, std::span<char> trg);

// Bytes held by a text of this form.
constexpr std::size_t hex_decoded_size(std::string_view hexstr) { return (hexstr.size() + 1) / 3; }

// Reads blank-separated hexadecimal numbers (as strtoul with base 16 reads
// them: optional sign and "0x") into `bin`, one byte each. -1 for a number
// above 255, a missing number, or a number followed by anything but white
// space or the end; otherwise the bytes written, at most bin.size() (further
// numbers are ignored).
int hex_decode(std::string_view hexstr, std::span<std::uint8_t> bin);

// The packed form.

enum class hex_case : uint8_t { upper, lower };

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
// `bytes` as hexadecimal text, as unpack writes it (in upper case unless
// asked otherwise).
std::string hex_text(std::span<const uint8_t> bytes, hex_case letters = hex_case::upper);
// The bytes of a text of hexadecimal digits only (no blanks) into `out`: their
// count, or nullopt for an empty text, an odd number of digits, any other
// character, or more bytes than `out` holds.
std::optional<std::size_t> hex_parse(std::string_view text, std::span<uint8_t> out);

// BCD numbers.

// The last two decimal digits of `v` (not negative) in one byte.
constexpr uint8_t bcd_byte(unsigned v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | v % 10); }
// `val` modulo 10^10 as ten BCD digits, right-aligned in `len` bytes: at most
// the last five bytes carry digits, leading bytes are zero.
void long_bcd(uint8_t* buf, int len, uint64_t val);
// `len` BCD bytes as an unsigned number (a nibble above 9 counts as its value).
uint64_t bcda_long(const uint8_t* buf, int len);
// Decimal digits packed the other way round, least significant pair first,
// into `out` (cleared first): the bytes used, or nullopt for an empty text, a
// character that is no digit, or more digits than `out` holds.
std::optional<std::size_t> bcd_pack_low_first(std::string_view digits, std::span<uint8_t> out);
