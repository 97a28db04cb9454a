// The one connection context.
#pragma once

#include <cstdint>

#include "network/media/net_connection.h"

namespace zuk::media {

inline constexpr std::size_t kDigestRoom = 512;

struct NetConnCtx {
  std::uint32_t id = 0;
  bool opened = false;
  bool cust_conn = false;      // a page asked for the link to stay up
  bool predial_abort = false;  // "down" came while going up
  char gw_ip[17] = {};
  char br_ip[17] = {};
  BufferHolder digest;

  void reset() { *this = NetConnCtx{}; }
};

NetConnCtx& net_conn_ctx();
const NetworkOps& network_ops();

// Builds the network configuration from the system variables; 0 or -33403.
int net_build_config(network_config& cfg);

}  // namespace zuk::media
