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

// Network wrapper and connection manager.
inline constexpr int32_t NT_ERR = -34560;
inline constexpr int32_t NT_ERR_PARAM = -34561;
inline constexpr int32_t NT_ERR_KEY = -34565;
inline constexpr int32_t NT_ERR_KEYWAIT_TIMEOUT = -34567;
inline constexpr int32_t NT_ERR_KEYWAIT_CANCEL = -34568;
inline constexpr int32_t NT_ERR_MEM = -34569;
inline constexpr int32_t NT_ERR_NOT_STARTED = -34570;
inline constexpr int32_t NT_ERR_CONN_LIST_EMPTY = -34571;
inline constexpr int32_t NT_ERR_SSL_INIT = -34590;
inline constexpr int32_t NT_ERR_SSL_KEYS = -34591;
inline constexpr int32_t NT_ERR_SSL_SOCKET_FAILED = -34593;
inline constexpr int32_t NT_ERR_SSL_SESSION_FAILED = -34594;
inline constexpr int32_t NT_ERR_SSL_READ = -34595;
inline constexpr int32_t NT_ERR_SSL_WRITE = -34596;
inline constexpr int32_t NT_ERR_SSL_FORCE_CLOSE = -34597;
inline constexpr int32_t NT_ERR_SSL_CERT_INVALID = -34598;
inline constexpr int32_t NT_ERR_SSL_CERT_EXPIRED = -34599;
inline constexpr int32_t NT_ERR_SSL_CERT_CN = -34600;

// Communication plug-in.
inline constexpr int32_t PG_ERR_CONFIG = -34620;
inline constexpr int32_t PG_ERR_FAILED = -34621;
inline constexpr int32_t PG_ERR_NOT_FOUND = -34622;
