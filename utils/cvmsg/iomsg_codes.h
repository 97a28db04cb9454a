// The message codecs share one range of failure codes (their table texts are
// those of the variable-list message); messages 3.11 and 3.01 read them with
// their own meanings, named here.
#pragma once

#include <cstdint>

#include "utils/common/error_codes.h"

inline constexpr std::int32_t IOMSG_ERR_HASH = CVMSG_ERR_OUT_OF_SPACE;            // -10001
inline constexpr std::int32_t IOMSG_ERR_NO_ROOM = CVMSG_ERR_BUFFER_OVERLAP;       // -10002
inline constexpr std::int32_t IOMSG_ERR_VERSION = CVMSG_ERR_BUFFER_GAP;           // -10003
inline constexpr std::int32_t IOMSG_ERR_BAD_MESSAGE = CVMSG_ERR_INTEGRITY;        // -10004
inline constexpr std::int32_t IOMSG_ERR_PASSWORD = CVMSG_ERR_INVALID_PROCESSOR;   // -10005
// An argument count above 127; it has no text of its own.
inline constexpr std::int32_t IOMSG_ERR_ARGNUM = -10006;
