/*
 * Feeds the password and then the random value into the shared SHA-1 chain and turns the digest
 * into Base64 text; any step that fails ends the sequence at once with the same code.
 */
#include "utils/cvmsg/iomsg_password.h"

#include <algorithm>
#include <array>

#include "utils/common/base64.h"
#include "utils/common/byte_order.h"
#include "utils/common/sha1.h"
#include "utils/cvmsg/iomsg_codes.h"

namespace cvmsg {

int password_hash(std::span<const std::uint8_t> password, std::uint32_t rnd,
                  std::span<char, PASSWORD_HASH_SIZE> out) {
  std::array<std::uint8_t, 4> rnd_bytes{};
  zuk::le::write32(rnd_bytes, 0, rnd);
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};
  if (sha1_chain_init() != 0 || sha1_chain_calculate(password) != 0 || sha1_chain_calculate(rnd_bytes) != 0 ||
      sha1_chain_result(digest) != 0)
    return IOMSG_ERR_HASH;
  // Room to spare, so that a short encoding shows as a wrong count.
  std::array<char, 32> text{};
  // The 20 digest bytes give 28 characters, so the expected count of 29 includes the terminator,
  // which is copied along.
  if (base64_encode(digest, text) != PASSWORD_HASH_SIZE) return IOMSG_ERR_HASH;
  std::copy_n(text.begin(), PASSWORD_HASH_SIZE, out.begin());
  return 0;
}

}  // namespace cvmsg
