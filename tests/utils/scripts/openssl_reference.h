// Reference digests and Base64 from OpenSSL, kept apart from the store's
// headers (whose trace module names clash with OpenSSL's type names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ref {

std::string base64(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> sha1(const std::vector<uint8_t>& data);
std::vector<uint8_t> sha256(const std::vector<uint8_t>& data);

}  // namespace ref
