// The terminal-capabilities request: what the terminal is and can do, posted
// to the gateway as a configuration document.
#pragma once

#include <cstdint>

struct autoconfig_object;

// Queues the capabilities post to "/configuration/termcap" in the open
// connection, its reply going to the capabilities object. 0 or a negative
// code (-32107 without a post buffer, -32306 when the body does not fit).
int send_terminal_capabilities_request();

// Writes the capabilities element's content and end at `buffer`: the
// number of bytes written, or -32306 when the next byte would pass `limit`.
int termcap_cfgm_request(uint8_t* buffer, uint8_t* limit);

// The capabilities object's request element at *pos (advanced), bounded by
// `limit`: 0 or -32306.
int termcap_cfgm_request_simple(const autoconfig_object* object, uint8_t** pos, uint8_t* limit);
