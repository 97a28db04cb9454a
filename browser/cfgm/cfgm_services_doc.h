// The services object: the terminal's services reported to the gateway,
// and the gateway's orders on them applied.
#pragma once

#include <cstdint>

struct tml_parser_state;

// The content of the service-list request after its services_request tag:
// a content-less services element when the terminal has no service but the
// system, else each subscribed or suspended service with its state and
// subscription. Its length, -32306 when it does not fit, or -34402 for a
// service in a state that cannot be told.
int service_cfgm_request(uint8_t* buffer, uint8_t* limit);

// The reply: services_reply holding services holding one order per element.
int parse_service(tml_parser_state* ps);
