// Failure codes of the transactions: -34600 .. -34619. Their texts are in
// utils/common/errtables/err_trans.cpp.
#pragma once

#include <cstdint>

inline constexpr int32_t TRANS_ERR_MEMORY = -34600;
inline constexpr int32_t TRANS_ERR_TYPE = -34602;
inline constexpr int32_t TRANS_ERR_ORDER = -34603;
inline constexpr int32_t TRANS_ERR_RECSTORE = -34604;
inline constexpr int32_t TRANS_ERR_POSTID = -34605;
inline constexpr int32_t TRANS_ERR_VAR = -34606;
inline constexpr int32_t TRANS_ERR_NEW = -34607;
inline constexpr int32_t TRANS_ERR_POST = -34608;
inline constexpr int32_t TRANS_ERR_STORE_NAME = -34609;
inline constexpr int32_t TRANS_ERR_CREATE = -34610;
inline constexpr int32_t TRANS_ERR_OPEN = -34611;
inline constexpr int32_t TRANS_ERR_READ = -34612;
inline constexpr int32_t TRANS_ERR_UPDATE = -34613;
// A day set apart whose kept document cannot be read back: its sales go as
// record files instead.
inline constexpr int32_t TRANS_ERR_KEPT_UNREAD = -34614;
inline constexpr int32_t TRANS_ERR_SERVICE = -34616;
inline constexpr int32_t TRANS_ERR_TOO_LONG = -34617;
inline constexpr int32_t TRANS_ERR_ELEMENT = -34618;
inline constexpr int32_t TRANS_ERR_INIT = -34619;
