// Reading and writing frame headers.
#include <new>

#include "network/media/istp.h"
#include "utils/common/byte_order.h"

namespace {

constexpr std::uint8_t kIstpVersion = 1;

// The 24-bit value after the byte at `at`.
std::uint32_t read24_after(std::span<const std::uint8_t> b, std::size_t at) {
  return zuk::be::read32(b, at) & 0x00FFFFFFu;
}

}  // namespace

void istp_write_header(std::span<std::uint8_t, ISTP_HEADER_SIZE> header, std::uint32_t size) {
  zuk::be::write32(header, 0, size & 0x00FFFFFFu);
  header[0] = kIstpVersion;
  zuk::be::write32(header, 4, 0);
}

int istp_read_frame(const istp_read_fn& read, BufferHolder& payload) {
  buffer_holder_free(payload);
  std::uint8_t header[ISTP_HEADER_SIZE] = {};
  if (read(std::span{header, 4}) != 0) return ISTP_ERR_RECEIVE;
  const std::uint8_t version = header[0];
  if (version > kIstpVersion) return ISTP_ERR_VERSION;
  const std::uint32_t length = read24_after(header, 0);
  std::uint8_t compressed = 0;
  std::uint32_t inflated_length = 0;
  if (version == kIstpVersion) {
    if (read(std::span{header + 4, 4}) != 0) return ISTP_ERR_RECEIVE;
    compressed = header[4];
    inflated_length = read24_after(header, 4);
  }
  // The header alone must not decide how much is allocated: no frame carries
  // more than the sender may send.
  if (length > ISTP_MAX_PAYLOAD) return ISTP_ERR_TOO_LONG;
  BufferHolder received;
  try {
    received.buffer.resize(length);
  } catch (const std::bad_alloc&) {
    return ISTP_ERR_MEMORY;
  }
  if (read(received.bytes()) != 0) return ISTP_ERR_RECEIVE;
  if (compressed == 0) {
    payload = std::move(received);
    return 0;
  }
  BufferHolder inflated;
  if (const int rc = inflate_buf(received.bytes(), inflated_length, inflated); rc != 0) return rc;
  payload = std::move(inflated);
  return 0;
}
