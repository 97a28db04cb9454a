// Fuzz entry for the variable-list reader. Random bytes rarely carry a right
// CRC, so each input is also read a second time after being signed, which
// lets the fuzzer reach the item readers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utils/cvmsg/varlist.h"

namespace {

volatile unsigned g_sink;

void check_item(const char* name, io_variable_type type, const void* value, unsigned value_size, void*) {
  g_sink = g_sink + static_cast<unsigned>(std::strlen(name));
  const auto* bytes = static_cast<const std::uint8_t*>(value);
  switch (type) {
    case IO_VAR_STRING:
      // Handed out as zero-terminated text of value_size characters.
      if (std::strlen(static_cast<const char*>(value)) > value_size) std::abort();
      break;
    case IO_VAR_OPAQUE: {
      const auto* opaque = static_cast<const tml_opaque*>(value);
      for (unsigned i = 0; i < opaque->length; ++i) g_sink = g_sink + opaque->bytes[i];
      return;
    }
    default:
      break;
  }
  for (unsigned i = 0; i < value_size; ++i) g_sink = g_sink + bytes[i];
}

void parse_unchanged(const std::vector<std::uint8_t>& msg) {
  const std::vector<std::uint8_t> before = msg;
  iomsg_parse(msg.data(), static_cast<unsigned>(msg.size()), check_item, nullptr);
  // The reader must not write into the message.
  if (msg != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  parse_unchanged(std::vector<std::uint8_t>(data, data + size));
  if (size >= IOMSG_HEADER_SIZE) {
    std::vector<std::uint8_t> msg(data, data + size);
    std::memset(msg.data(), 0, IOMSG_HEADER_SIZE);
    if (buffer_sign(msg, size - IOMSG_HEADER_SIZE) == 0) parse_unchanged(msg);
  }
  return 0;
}
