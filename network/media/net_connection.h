// The browser's single network link to the gateway: the network
// configuration built from system variables, opening and connecting through
// the network wrapper, sending and receiving byte buffers, and the state and
// addresses the variable store shows (cvbr.connection.state,
// cvgw.ip.resolved, ip.local_addr).
#pragma once

#include <cstdint>

#include "platforms/terminal/network/network.h"
#include "utils/common/buffer_holder.h"

// Failures; they have no text in the error tables.
inline constexpr int32_t NET_ERR_NOT_OPENED = -33401;
inline constexpr int32_t NET_ERR_STATE_WORD = -33402;
inline constexpr int32_t NET_ERR_CONFIG_VAR = -33403;

// Opens the network, configures TLS (the login digest unless `mode` is 0)
// and connects to `ip` (dotted text or host name) and `port`.
int net_connection_connected(int mode, const char* ip, int port);

// If open, disconnects; unless the wrapper answers 2 (pending), closes. 0
// when not open.
int net_connection_down(int strict);

// Send all of `data`; receive up to its size, which then becomes the count
// received. Both are 0 and move nothing while the network is not open.
int net_send_data(BufferHolder* data);
int net_recv_data(BufferHolder* data);

// The link's state as one of the words "error", "down", "going up", "up",
// "connecting", "connected", "invalid_socket"; "down" while the network is
// not open. The text belongs to the connection.
const char* net_connection_state_read();

// Asks the link to enter the named state. An empty or null state does
// nothing (0); only "down", "up" and "connected" are accepted, any other
// word gives -33402.
int net_connection_state_write(const char* state);

// The gateway's resolved address and the terminal's own address as dotted
// text; "unknown" while the network is not open. The text belongs to the
// connection.
const char* net_get_cvgw_ip();
const char* net_get_local_ip();

// Drops a link that was asked down while it was going up, once it is up.
// Called by the browser's main loop on its passes.
void net_conn_periodical_update();

// The wrapper operations the connection uses; tests put a double in place.
struct NetworkOps {
  int (*open)(const network_config* cfg, std::uint32_t* id);
  int (*check_cfg)(std::uint32_t id, const network_config* cfg);
  int (*close)(std::uint32_t id);
  int (*ssl_config)(std::uint32_t id, const nt_ssl_config* cfg);
  int (*connect)(std::uint32_t id, const char* ip, std::uint16_t port, nt_predial_mode pdial,
                 nt_progress_fn progress);
  int (*disconnect)(std::uint32_t id, int strict);
  int (*send)(std::uint32_t id, const std::uint8_t* data, std::uint32_t size, nt_progress_fn progress);
  int (*receive)(std::uint32_t id, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received,
                 nt_progress_fn progress);
  nt_status (*status)(std::uint32_t id);
  int (*host_ip)(std::uint32_t id, char* out);
  int (*term_ip)(std::uint32_t id, char* out);
};

// Installs `ops` (nullptr: the real wrapper) and returns the previous one.
const NetworkOps* net_connection_set_network(const NetworkOps* ops);
