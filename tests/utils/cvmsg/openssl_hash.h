// The message password hash computed with OpenSSL, as an independent reference.
#pragma once

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <string>

namespace cvmsg_test {

// Base64(SHA-1(password bytes, rnd as four little-endian bytes)).
inline std::string reference_hash(const std::string& password_bytes, std::uint32_t rnd) {
  std::string input = password_bytes;
  for (int i = 0; i < 4; ++i) input += static_cast<char>(rnd >> (8 * i));
  std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
  std::array<unsigned char, 32> text{};
  const int n = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(digest.size()));
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(n));
}

}  // namespace cvmsg_test
