// Codes of the on-screen keyboard and the one error descriptor its parts
// record into.
#pragma once

#include "utils/common/errors.h"

inline constexpr int VKBRD_ERR_ALLOC = -33801;
inline constexpr int VKBRD_ERR_CONFIG = -33802;
inline constexpr int VKBRD_ERR_PERIPH = -33803;
inline constexpr int VKBRD_ERR_FOPEN = -33804;
inline constexpr int VKBRD_ERR_FREAD = -33805;
inline constexpr int VKBRD_ERR_HMI = -33806;
inline constexpr int VKBRD_ERR_DRAW = -33807;
inline constexpr int VKBRD_ERR_VARLIB = -33808;
inline constexpr int VKBRD_ERR_LANG = -33809;
inline constexpr int VKBRD_ERR_RUNTIME = -33810;

// The keyboard's last recorded error.
err_descr& vkbrd_err();
// Records `code` at `line` of the calling file and returns it. The file comes
// from __builtin_FILE() rather than std::source_location, which clang 14 with
// libstdc++ 12 (the fuzz build's compiler) does not provide.
int vkbrd_record(int code, int line, int platform_code = 0, const char* file = __builtin_FILE());
// Writes the recorded error to the log under the keyboard's module.
void vkbrd_log();
