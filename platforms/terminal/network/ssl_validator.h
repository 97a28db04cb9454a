// The gateway certificate check the TLS transport installs: chain verified,
// dates against the terminal's clock, and the common name when asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platforms/terminal/network/tls_layer.h"

// Seconds since 1970 of a certificate time, "YYMMDDhhmmssZ" or
// "YYYYMMDDhhmmssZ"; none when it does not parse.
std::optional<std::int64_t> ssl_cert_time(std::string_view text);

// 0 accepts; a refusal stores its code as the pending socket error and gives -1.
int ssl_cert_validator(const std::vector<tls_cert_info>& chain, const char* expected_name, void* arg);
