// The header of the variable-list message: payload length and CRC.
#include <cstdint>

#include "platforms/simulator/simulation/psy.h"
#include "utils/common/byte_order.h"
#include "utils/cvmsg/varlist.h"

namespace {

constexpr std::size_t kCrcAt = 4;
constexpr std::size_t kLengthAt = 6;

// The CRC over the length field and `payload` bytes; false when the platform
// cannot compute it.
bool message_crc(std::span<const std::uint8_t> message, std::size_t payload, std::uint16_t* crc) {
  const auto covered = message.subspan(kLengthAt, 2 + payload);
  return psyCryCrcCalculate(covered.data(), static_cast<std::uint32_t>(covered.size()), 0, nullptr, crc) == 0;
}

}  // namespace

int buffer_sign(std::span<std::uint8_t> message, unsigned long add_size) {
  if (message.size() < IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  const unsigned long payload = zuk::be::read16(message, kLengthAt) + add_size;
  if (payload > 0xFFFF || payload > message.size() - IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  zuk::be::write16(message, kLengthAt, static_cast<std::uint16_t>(payload));
  std::uint16_t crc = 0;
  if (!message_crc(message, payload, &crc)) return CVMSG_ERR_INTEGRITY;
  zuk::be::write16(message, kCrcAt, crc);
  return 0;
}

int buffer_validate(std::span<const std::uint8_t> message) {
  if (message.size() < IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  const std::size_t payload = zuk::be::read16(message, kLengthAt);
  if (payload > message.size() - IOMSG_HEADER_SIZE) return CVMSG_ERR_INTEGRITY;
  std::uint16_t crc = 0;
  if (!message_crc(message, payload, &crc) || crc != zuk::be::read16(message, kCrcAt)) return CVMSG_ERR_INTEGRITY;
  return 0;
}
