// Failure codes of the platform wrappers (-34500 .. -34693) that code outside
// the wrappers tests for. The values are fixed: they reach the trace, the
// err.* variables and the gateway. Their texts are in errtables/err_pw.cpp.
#pragma once

#include <cstdint>

// Files.
inline constexpr int32_t FILEOP_ERR_FAILED = -34500;
inline constexpr int32_t FILEOP_ERR_PATH_NOT_FOUND = -34501;
inline constexpr int32_t FILEOP_ERR_FILE_EXISTS = -34502;
inline constexpr int32_t FILEOP_ERR_EOF = -34503;
inline constexpr int32_t FILEOP_ERR_NAME_TOO_LONG = -34504;
inline constexpr int32_t FILEOP_ERR_MAX_PATH_LENGTH = -34505;
inline constexpr int32_t FILEOP_ERR_FILE_NOT_FOUND = -34506;
inline constexpr int32_t FILEOP_ERR_FILE_TOO_BIG = -34516;

// Clock, crypto, terminal information.
inline constexpr int32_t DATETIME_ERR_FAILED = -34520;
inline constexpr int32_t CRYPTO_FAILED = -34530;
inline constexpr int32_t TERMINFO_ERR_FAILED = -34541;

// Display and printer.
inline constexpr int32_t HMI_ERR_FAILED = -34660;
inline constexpr int32_t HMI_ERR_PRINTER_NOT_AVAILABLE = -34661;
inline constexpr int32_t HMI_ERR_PRINTER_BUSY = -34662;
inline constexpr int32_t HMI_ERR_PRINTER_OUT_OF_PAPER = -34663;
inline constexpr int32_t HMI_ERR_NOT_ENOUGH_MEM = -34664;
