// The terminal-capabilities request: what the terminal is and can do, posted
// to the gateway as a configuration document.
#pragma once

#include <cstdint>

struct autoconfig_object;

// Queues the capabilities post in the open connection. 0 or a negative code.
int send_terminal_capabilities_request();

// The capabilities object's request element at *pos (advanced), bounded by
// `limit`: 0 or -32306.
int termcap_cfgm_request_simple(const autoconfig_object* object, uint8_t** pos, uint8_t* limit);
