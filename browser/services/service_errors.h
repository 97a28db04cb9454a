// Failure codes of the service manager and its interfaces. The values are
// fixed: they reach the trace, the err.* variables and the engine.
#pragma once

#include <cstdint>

inline constexpr int32_t SRV_ERR_NOT_RUNNABLE = -34400;  // no text of its own
inline constexpr int32_t SRV_ERR_NOT_FOUND = -34401;
inline constexpr int32_t SRV_ERR_RUNTIME = -34402;
inline constexpr int32_t SRV_ERR_DESCRIPTOR = -34403;
inline constexpr int32_t SRV_ERR_INIT = -34404;
inline constexpr int32_t SRV_ERR_MEMORY = -34405;
inline constexpr int32_t SRV_ERR_NO_RECORD = -34406;     // no text of its own
inline constexpr int32_t SRV_ERR_SCOPE_CREATE = -34407;  // no text of its own
inline constexpr int32_t SRV_ERR_IFC_DECLARE = -34408;
inline constexpr int32_t SRV_ERR_IFC_SERIALIZE = -34409;
inline constexpr int32_t SRV_ERR_IFC_DESERIALIZE = -34410;
inline constexpr int32_t SRV_ERR_CALL_BUFFER = -34411;
inline constexpr int32_t SRV_ERR_IOMSG = -34412;
inline constexpr int32_t SRV_ERR_NO_INTERFACE = -34413;
inline constexpr int32_t SRV_ERR_VARLIB = -34414;
