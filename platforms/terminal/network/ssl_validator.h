// The gateway certificate check the TLS transport installs: chain verified,
// dates against the terminal's clock, and the common name when asked.
#pragma once

#include <vector>

#include "platforms/terminal/network/tls_layer.h"

// 0 accepts; a refusal stores its code as the pending socket error and gives
// -1. A peer certificate whose validity dates cannot be read is refused as
// invalid, whatever the clock says.
int ssl_cert_validator(const std::vector<tls_cert_info>& chain, const char* expected_name, void* arg);
