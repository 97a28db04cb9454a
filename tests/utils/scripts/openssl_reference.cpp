/*
 * Computes the expected values for the script tests with OpenSSL alone, so the code under test is
 * not checked against itself.
 */
#include "tests/utils/scripts/openssl_reference.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace ref {
namespace {

std::vector<uint8_t> digest(const EVP_MD* md, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1)
    throw std::runtime_error("EVP_Digest failed");
  out.resize(size);
  return out;
}

}  // namespace

std::string base64(const std::vector<uint8_t>& bytes) {
  // Four characters per started group of three bytes, plus the terminator EVP_EncodeBlock writes:
  // 20 bytes need 28 + 1. The resize below drops the terminator.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::vector<uint8_t> sha1(const std::vector<uint8_t>& data) { return digest(EVP_sha1(), data); }
std::vector<uint8_t> sha256(const std::vector<uint8_t>& data) { return digest(EVP_sha256(), data); }

}  // namespace ref
