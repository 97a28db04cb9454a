// Blank-terminal initialisation from the gateway's initialisation service:
// the gateways of "cvgw.init_list" asked in turn for the terminal password.
#pragma once

#include <span>
#include <string_view>

// 0, or a code of the blank-terminal table (-32511 .. -32501); a failure's
// text goes to the trace and the system log.
int blank_configure();

// Item `index` of the ';' list `list` split at its first ':' into `ip` (cut
// to fit) and `*port`. -32510 for a missing first item, an item without ':'
// or a port other than 1..65535 in decimal digits; -32511 for a missing
// later item.
int get_ip_port(std::string_view list, int index, std::span<char> ip, int* port);

// Sends `text` as one frame: -32505 for 57 characters or more (nothing
// sent) or a failed send.
int do_send(std::string_view text);

// Receives the password, stores and commits it, then acknowledges it with
// "OK". 0; -32506 for a failed receive or an unusable password (nothing
// stored); -32509 when it cannot be stored (the system scope undone);
// -32508 when "OK" cannot be sent (the password stays).
int init_data_receive();
