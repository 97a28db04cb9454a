// Failure codes of the configuration manager: -32101 .. -32125 (texts in
// utils/common/errtables/err_cfgm.cpp) and -32126 for an id variable's
// scope, which has no text. The values reach the trace and the err.*
// variables, so they never change. Decoding failures are the markup
// reader's codes (browser/tmlparse/bxml_errors.h).
#pragma once

#include <cstdint>

inline constexpr int32_t CFGM_ERR_TIMESTAMP = -32101;
inline constexpr int32_t CFGM_ERR_PREPARE_REQUEST = -32102;
inline constexpr int32_t CFGM_ERR_PARSE = -32103;
inline constexpr int32_t CFGM_ERR_FILE_OPEN = -32104;
inline constexpr int32_t CFGM_ERR_FILE_WRITE = -32105;
inline constexpr int32_t CFGM_ERR_FILE_RENAME = -32106;
inline constexpr int32_t CFGM_ERR_MEMORY = -32107;
inline constexpr int32_t CFGM_ERR_CONFIGURE = -32118;
inline constexpr int32_t CFGM_ERR_RESPONSE = -32119;
inline constexpr int32_t CFGM_ERR_FILE_READ = -32120;
inline constexpr int32_t CFGM_ERR_SET_TIMESTAMP = -32122;
inline constexpr int32_t CFGM_ERR_IIN_RANGE = -32123;
inline constexpr int32_t CFGM_ERR_RSA_KEY = -32124;
inline constexpr int32_t CFGM_ERR_EMBEDDED_VAR_EXISTS = -32125;
inline constexpr int32_t CFGM_ERR_SCOPE = -32126;
