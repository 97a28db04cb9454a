// Network services (net*, ip*, icmp*, dns*, address conversion) over the
// host's socket library.
#pragma once

#include <netinet/in.h>
#include <sys/select.h>

#include <cstdint>

inline constexpr std::int16_t NET_ERR_DNS_NOT_FOUND = -12308;

using netIpAddr_t = std::uint32_t;  // network byte order
using netNi_t = std::uint32_t;
using netNiType_t = std::uint32_t;

enum netStaticConfig_t : std::uint32_t { NET_CONFIG_NAME = 0, NET_CHANNEL_LIST = 6 };
enum netChannelType_t : std::uint32_t { NET_SERIAL = 0, NET_ETHERNET = 1, NET_LOOP = 2 };

// One row of the channel list: name at 0, type at 12, flags at 16, MAC at 20.
inline constexpr std::size_t NET_CHANNEL_ROW_SIZE = 28;
inline constexpr std::size_t NET_CHANNEL_LIST_SIZE = 5 * NET_CHANNEL_ROW_SIZE;

inline constexpr std::size_t ICMP_PING_RESULT_SIZE = 24;
struct icmpPingResult_t {
  std::uint8_t bytes[ICMP_PING_RESULT_SIZE];
};

struct dnsConfig_t {
  netIpAddr_t server[2];
};
using dnsLevel_t = std::uint32_t;

std::int16_t netNiOpen(netNiType_t niType, netNi_t* ni);
std::int16_t netNiClose(netNi_t ni);
std::int16_t netNiCtrl(netNi_t ni, std::uint32_t cmd, void* arg);
std::int16_t netNiConfigSet(netNi_t ni, const void* config);
std::int16_t netNiConfigGet(netNi_t ni, void* config);
std::int16_t netNiStart(netNi_t ni);
std::int16_t netNiStop(netNi_t ni);
// Zeroes `length` bytes of `buffer`; NET_CHANNEL_LIST copies the 140-byte
// channel list (the buffer must hold it) and gives 0; any other element -30.
std::int16_t netCfgIdentify(netStaticConfig_t element, std::uint16_t length, void* buffer);
std::int16_t ipRouteSetDef(netIpAddr_t gateway);
std::int16_t ipRouteGetDef(netIpAddr_t* gateway);
std::int16_t icmpPing(netIpAddr_t remote, std::uint16_t repeat, std::uint32_t interval, std::uint32_t timeout,
                      std::uint8_t ttl);
std::int16_t icmpPingEx(netIpAddr_t remote, std::uint32_t timeout, std::uint8_t ttl, std::uint16_t datalen,
                        icmpPingResult_t* result);
std::int16_t dnsConfigSet(dnsLevel_t level, const dnsConfig_t* config);
// The first IPv4 address of `hostName`; -12308 for a null name or no answer.
std::int16_t dnsGetHostByName(const char* hostName, netIpAddr_t* ipAddress);
// 1 and the address for dotted IPv4 text ("255.255.255.255" included), 0 for
// a null or invalid text (nothing stored).
int inet_aton_f(const char* dotted, in_addr* address);
// The dotted text of `in` into `str` (16 bytes at least).
void inet_ntoa_f(in_addr in, char* str);
int socketerror();
// select() on the terminal's sockets that keeps the terminal answering (keys,
// touches, the display) while it waits; same results as select().
int netSelect(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout);
