// The blank-terminal initialisation's codes (texts in str2err_initm).
#pragma once

#include <cstdint>

// The codes are distinct negative values, so the returned int alone tells which step failed;
// -32503 and -32507 are not among them.
inline constexpr int32_t INITM_ERR_VARS = -32502;
inline constexpr int32_t INITM_ERR_CONNECT = -32504;
inline constexpr int32_t INITM_ERR_SEND = -32505;
inline constexpr int32_t INITM_ERR_RECEIVE = -32506;
inline constexpr int32_t INITM_ERR_CONFIRM = -32508;
inline constexpr int32_t INITM_ERR_SAVE = -32509;
inline constexpr int32_t INITM_ERR_PARSE_IP = -32510;
inline constexpr int32_t INITM_ERR_NO_GATEWAY = -32511;
