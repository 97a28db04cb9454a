// Tag-length-value elements of message 3.11 (the ASN.1 BER forms of BOOLEAN,
// INTEGER and IA5String, plus a name/value pair). Writers check the room
// before each byte and report -10002 when it runs out, leaving what they
// wrote; readers never look past their span and report -10004 for any
// element that is malformed or runs past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cvmsg {

inline constexpr std::uint8_t TAG_BOOLEAN = 0x01;
inline constexpr std::uint8_t TAG_INTEGER = 0x02;
inline constexpr std::uint8_t TAG_IA5STRING = 0x16;
inline constexpr std::uint8_t TAG_PARAM = 0x21;
// For parse_tl: accept any tag.
inline constexpr std::uint8_t TAG_ANY = 0xFF;

// Bytes needed for `v` without leading zero bytes: 1 to 4 (0 takes one byte).
int significant_bytes(std::uint32_t v);

// Size of the tag and length bytes of an element whose value has `len` bytes.
std::size_t tl_size(std::size_t len);

// Each writer puts one element at the start of `out` and returns its size.
int write_tl(std::span<std::uint8_t> out, std::uint8_t tag, std::uint32_t len);
int tlv_add_string(std::span<std::uint8_t> out, std::string_view text);
// An unsigned value; a leading 0x00 keeps it from reading as negative.
int tlv_add_int(std::span<std::uint8_t> out, std::uint32_t value);
// 0xFF for true, 0x00 for false.
int tlv_add_bool(std::span<std::uint8_t> out, bool value);
// A string element with the name followed by one with the value.
int tlv_add_param(std::span<std::uint8_t> out, std::string_view id, std::string_view value);

// Reads the tag and length at the start of `in`; the tag must be `tag` unless
// that is TAG_ANY, and the value must lie inside `in`. Returns the size of the
// tag and length bytes and gives the value's length in `*len`.
int parse_tl(std::span<const std::uint8_t> in, std::uint8_t tag, std::uint32_t* len);

// Each reader takes one element at the start of `in` and returns its total
// size. Strings point into `in`.
int tlv_parse_string(std::span<const std::uint8_t> in, std::string_view* text);
// One leading 0x00 is skipped; more than four bytes after it are refused.
int tlv_parse_int(std::span<const std::uint8_t> in, std::uint32_t* value);
// Length must be 1; any non-zero byte is true.
int tlv_parse_bool(std::span<const std::uint8_t> in, bool* value);
// Both inner strings must lie inside the pair's value.
int tlv_parse_param(std::span<const std::uint8_t> in, std::string_view* id, std::string_view* value);
// The total size of any element.
int tlv_skip_tag(std::span<const std::uint8_t> in);

}  // namespace cvmsg
