// The spaced hexadecimal form of binary values: each byte as two lower-case
// digits, bytes separated by one blank ("0a ff 10").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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
