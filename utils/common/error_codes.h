// Failure codes of the common utilities, the logger and the message codecs.
// The values are fixed: they reach the trace, the err.* variables and the
// gateway, so they never change.
#pragma once

#include <cstdint>

// Common utilities: -33000 .. -33009 (-33002 and -33003 are unused).
inline constexpr int32_t COMMON_ERR_FONT_READ = -33000;
inline constexpr int32_t COMMON_ERR_FONT_ALLOC = -33001;
inline constexpr int32_t COMMON_ERR_FONT_SET = -33004;
inline constexpr int32_t COMMON_ERR_FONT_DEFINE = -33005;
inline constexpr int32_t COMMON_ERR_FONT_ADD = -33006;
inline constexpr int32_t COMMON_ERR_RUNTIME = -33007;
inline constexpr int32_t COMMON_ERR_MEMORY = -33008;
inline constexpr int32_t COMMON_ERR_URI_LENGTH = -33009;

// Logger: -34001 .. -34018.
inline constexpr int32_t LOGGER_ERR_MEMORY = -34001;
inline constexpr int32_t LOGGER_ERR_VAR_READ = -34002;
inline constexpr int32_t LOGGER_ERR_VAR_WRITE = -34003;
inline constexpr int32_t LOGGER_ERR_PARSER = -34004;
inline constexpr int32_t LOGGER_ERR_FILE = -34005;
inline constexpr int32_t LOGGER_ERR_VARLIB = -34006;
inline constexpr int32_t LOGGER_ERR_LAYOUT = -34007;
inline constexpr int32_t LOGGER_ERR_INVALID_LOGGER = -34008;
inline constexpr int32_t LOGGER_ERR_DIR_INIT = -34009;
inline constexpr int32_t LOGGER_ERR_NO_PARENT = -34010;
inline constexpr int32_t LOGGER_ERR_CONFIG_LOAD = -34011;
inline constexpr int32_t LOGGER_ERR_RECORD_SIZE = -34012;
inline constexpr int32_t LOGGER_ERR_LOCKED = -34013;
inline constexpr int32_t LOGGER_ERR_ACCESS = -34014;
inline constexpr int32_t LOGGER_ERR_NO_RECORDS = -34015;
inline constexpr int32_t LOGGER_ERR_HTTP_CLIENT = -34016;
inline constexpr int32_t LOGGER_ERR_INTERNAL = -34017;
inline constexpr int32_t LOGGER_ERR_DFS_FREE_SPACE = -34018;

// Message codecs: -10001 .. -10005.
inline constexpr int32_t CVMSG_ERR_OUT_OF_SPACE = -10001;
inline constexpr int32_t CVMSG_ERR_BUFFER_OVERLAP = -10002;
inline constexpr int32_t CVMSG_ERR_BUFFER_GAP = -10003;
inline constexpr int32_t CVMSG_ERR_INTEGRITY = -10004;
inline constexpr int32_t CVMSG_ERR_INVALID_PROCESSOR = -10005;
