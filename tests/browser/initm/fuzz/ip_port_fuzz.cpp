// The gateway list items over hostile texts: an address within its buffer
// and a port in range whenever an item is accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "browser/initm/blank_init.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view list(reinterpret_cast<const char*>(data + 1), size - 1);
  char ip[16];
  int port = 0;
  // A small buffer, so that cutting the address is exercised too.
  if (get_ip_port(list, data[0] % 8, ip, &port) == 0) {
    if (std::memchr(ip, '\0', sizeof ip) == nullptr || port < 1 || port > 65535) std::abort();
  }
  return 0;
}
