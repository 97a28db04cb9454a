// Network services over the host's socket library. POSIX needs no start or
// stop of the library, so the interface calls only succeed.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/net.h"
#include "platforms/simulator/simulation/api/platform_errors.h"

namespace {

struct ChannelRow {
  const char* name;
  netChannelType_t type;
};

constexpr ChannelRow kChannels[] = {
    {"CRYS0", NET_ETHERNET}, {"MODEM", NET_SERIAL}, {"COM1", NET_SERIAL}, {"MODEM3", NET_SERIAL}, {"", NET_LOOP},
};
static_assert(sizeof kChannels / sizeof kChannels[0] * NET_CHANNEL_ROW_SIZE == NET_CHANNEL_LIST_SIZE);

// The 140-byte list as the platform lays it out (little-endian words).
void write_channel_list(std::uint8_t* out) {
  for (std::size_t i = 0; i < std::size(kChannels); ++i) {
    std::uint8_t* row = out + i * NET_CHANNEL_ROW_SIZE;
    std::memset(row, 0, NET_CHANNEL_ROW_SIZE);
    std::strncpy(reinterpret_cast<char*>(row), kChannels[i].name, 10);
    const auto type = static_cast<std::uint32_t>(kChannels[i].type);
    for (int b = 0; b < 4; ++b) row[12 + b] = static_cast<std::uint8_t>(type >> (8 * b));
  }
}

}  // namespace

std::int16_t netNiOpen(netNiType_t, netNi_t*) { return 0; }
std::int16_t netNiClose(netNi_t) { return 0; }
std::int16_t netNiCtrl(netNi_t, std::uint32_t, void*) { return 0; }
std::int16_t netNiConfigSet(netNi_t, const void*) { return 0; }
std::int16_t netNiConfigGet(netNi_t, void*) { return 0; }
std::int16_t netNiStart(netNi_t) { return 0; }
std::int16_t netNiStop(netNi_t) { return 0; }

std::int16_t netCfgIdentify(netStaticConfig_t element, std::uint16_t length, void* buffer) {
  if (buffer != nullptr) std::memset(buffer, 0, length);
  if (element != NET_CHANNEL_LIST) return ERR_DATA_NOT_FOUND;
  // A buffer too small for the list gets none of it rather than an overrun.
  if (buffer == nullptr || length < NET_CHANNEL_LIST_SIZE) return ERR_INSUFFICIENT_OUT_BUFFER;
  write_channel_list(static_cast<std::uint8_t*>(buffer));
  return 0;
}

std::int16_t ipRouteSetDef(netIpAddr_t) { return 0; }
std::int16_t ipRouteGetDef(netIpAddr_t*) { return 0; }
std::int16_t icmpPing(netIpAddr_t, std::uint16_t, std::uint32_t, std::uint32_t, std::uint8_t) { return 0; }

std::int16_t icmpPingEx(netIpAddr_t, std::uint32_t, std::uint8_t, std::uint16_t, icmpPingResult_t* result) {
  if (result != nullptr) std::memset(result, 0, sizeof *result);
  return 0;
}

std::int16_t dnsConfigSet(dnsLevel_t, const dnsConfig_t*) { return 0; }

std::int16_t dnsGetHostByName(const char* hostName, netIpAddr_t* ipAddress) {
  if (hostName == nullptr || ipAddress == nullptr) return NET_ERR_DNS_NOT_FOUND;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || found == nullptr) return NET_ERR_DNS_NOT_FOUND;
  *ipAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return 0;
}

int inet_aton_f(const char* dotted, in_addr* address) {
  if (dotted == nullptr) return 0;
  in_addr parsed{};
  // inet_pton takes exactly four decimal parts, the all-ones address too.
  if (inet_pton(AF_INET, dotted, &parsed) != 1) return 0;
  if (address != nullptr) *address = parsed;
  return 1;
}

void inet_ntoa_f(in_addr in, char* str) {
  if (str == nullptr) return;
  if (inet_ntop(AF_INET, &in, str, INET_ADDRSTRLEN) == nullptr) str[0] = '\0';
}

int socketerror() { return errno; }

// The desktop has no other task to run the windows: they live on through the
// wait.
int netSelect(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout) {
  return sim_select(n, readfds, writefds, exceptfds, timeout);
}
