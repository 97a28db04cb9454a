// The terminal-capabilities request: what the terminal is and can do, posted
// to the gateway as a configuration document.
#pragma once

// Queues the capabilities post in the open connection. 0 or a negative code.
int send_terminal_capabilities_request();
