// The password hash that authenticates inter-application messages: SHA-1 of
// the password bytes followed by the random value (four bytes, little-endian),
// as standard Base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace cvmsg {

// Characters of the hash text, and its size with the terminator.
inline constexpr std::size_t PASSWORD_HASH_LEN = 28;
inline constexpr std::size_t PASSWORD_HASH_SIZE = PASSWORD_HASH_LEN + 1;

// Writes the zero-terminated hash text of `password` (exactly the bytes given)
// and `rnd`. Runs the one shared SHA-1 computation, so it is not re-entrant.
// 0, or -10001 when the digest or its encoding fails.
int password_hash(std::span<const std::uint8_t> password, std::uint32_t rnd,
                  std::span<char, PASSWORD_HASH_SIZE> out);

}  // namespace cvmsg
