// The browser's single network link to the gateway, as the variable store
// shows it: the connection state (cvbr.connection.state) and the resolved
// addresses (cvgw.ip.resolved, ip.local_addr).
#pragma once

#include <cstdint>

// Failures; they have no text in the error tables.
inline constexpr int32_t NET_ERR_NOT_OPENED = -33401;
inline constexpr int32_t NET_ERR_STATE_WORD = -33402;
inline constexpr int32_t NET_ERR_CONFIG_VAR = -33403;

// The link's state as one of the words "error", "down", "going up", "up",
// "connecting", "connected", "invalid_socket"; "down" while the network is
// not open. The text belongs to the connection.
const char* net_connection_state_read();

// Asks the link to enter the named state. An empty or null state does
// nothing (0); only "down", "up" and "connected" are accepted, any other
// word gives -33402. "down" on a network that is not open is 0; "up" and
// "connected" open the network and connect, or give a negative code.
int net_connection_state_write(const char* state);

// The gateway's resolved address and the terminal's own address as dotted
// text; "unknown" while the network is not open. The text belongs to the
// connection.
const char* net_get_cvgw_ip();
const char* net_get_local_ip();
