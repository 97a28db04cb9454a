// Base64 (RFC 4648, standard alphabet with padding) for carrying binary
// values as text. Encoders always terminate their output inside the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Text length of `bin_size` bytes, with the terminator.
constexpr std::size_t base64_size(std::size_t bin_size) { return (bin_size + 2) / 3 * 4 + 1; }

// Encodes `src` into `trg`. Returns the characters written including the
// terminator: base64_size(src.size()), or trg.size() when the target is too
// small (the text is then cut to trg.size() - 1 characters). An empty source
// or target writes nothing and returns 0.
std::size_t base64_encode(std::span<const std::uint8_t> src, std::span<char> trg);

// Decoded length of a well-formed text (never negative).
std::size_t base64_decoded_size(std::string_view b64str);

// Decodes into `bin`, skipping white space. -1 for a character outside the
// alphabet, padding followed by anything but one more "=" and white space, or
// non-zero leftover bits; otherwise the bytes written. Stops when `bin` is full.
int base64_decode(std::string_view b64str, std::span<std::uint8_t> bin);
