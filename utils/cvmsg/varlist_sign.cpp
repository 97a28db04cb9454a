// The header of the variable-list message: payload length and CRC.
#include <cstdint>

#include "platforms/terminal/crypto/crypto.h"
#include "utils/common/byte_order.h"
#include "utils/cvmsg/varlist.h"

namespace {

constexpr std::size_t kCrcAt = 4;
constexpr std::size_t kLengthAt = 6;

// The CRC over the length field and `payload` bytes.
std::uint16_t message_crc(std::span<const std::uint8_t> message, std::size_t payload) {
  const auto covered = message.subspan(kLengthAt, 2 + payload);
  return CryptoCrcCalculate(covered.data(), static_cast<std::uint32_t>(covered.size()));
}

}  // namespace

// Builds on the payload length already in the header, so a new message needs its header zeroed
// first. With a payload of 11, adding 9 stores 20, and the CRC then covers 22 bytes.
int buffer_sign(std::span<std::uint8_t> message, unsigned long add_size) {
  if (message.size() < IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  const unsigned long payload = zuk::be::read16(message, kLengthAt) + add_size;
  if (payload > 0xFFFF || payload > message.size() - IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  // The length goes in before the CRC is computed, because the CRC covers it.
  zuk::be::write16(message, kLengthAt, static_cast<std::uint16_t>(payload));
  zuk::be::write16(message, kCrcAt, message_crc(message, payload));
  return 0;
}

int buffer_validate(std::span<const std::uint8_t> message) {
  if (message.size() < IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  const std::size_t payload = zuk::be::read16(message, kLengthAt);
  // Tested before the CRC, which would otherwise read past the span. A payload shorter than the
  // room is accepted, so a message can be checked while it still grows.
  if (payload > message.size() - IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  if (message_crc(message, payload) != zuk::be::read16(message, kCrcAt)) return CVMSG_ERR_INTEGRITY;
  return 0;
}
