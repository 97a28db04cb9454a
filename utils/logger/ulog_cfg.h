// "USER_LOG_CFG": a service's log declarations as stored, little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "utils/common/result.h"
#include "utils/logger/ulog.h"

// The stored bytes of the head's logs, exactly as long as their fields.
std::vector<uint8_t> ulog_cfg_serialize(const ulog_scope_head& head);
// The logs of stored bytes (owner left null); LOGGER_ERR_CONFIG_LOAD when
// the bytes are empty or do not hold what they announce.
zuk::Result<std::vector<std::unique_ptr<ulog_ctx>>> ulog_cfg_parse(std::span<const uint8_t> bytes);
