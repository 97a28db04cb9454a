// Failure codes of the variable store, -33100 .. -33151. The values are fixed:
// they reach the trace, the err.* variables and the gateway.
#pragma once

#include <cstdint>

inline constexpr int32_t VARLIB_ERR_MEMORY = -33100;
// The type tables also return this for a bad encoding: a record too short for its value, a string
// without NUL, or a date that fails validation.
inline constexpr int32_t VARLIB_ERR_FILE_READ = -33101;
// Also the answer of a type's save when the buffer it is given is smaller than the encoding.
inline constexpr int32_t VARLIB_ERR_FILE_WRITE = -33102;
inline constexpr int32_t VARLIB_ERR_PROHIBITED_CAST = -33103;
inline constexpr int32_t VARLIB_ERR_SCOPE = -33104;
// The numbering has gaps, the first at -33105, so the distance from -33100 is not a position in
// this list: this code is 6 away but is entry 5 counted from 0.
inline constexpr int32_t VARLIB_ERR_ABSENT = -33106;
inline constexpr int32_t VARLIB_ERR_OVERLAPPING = -33107;
inline constexpr int32_t VARLIB_ERR_NOT_PERMITTED = -33108;
inline constexpr int32_t VARLIB_ERR_RESTRICTED = -33109;
inline constexpr int32_t VARLIB_ERR_INVALID_VALUE = -33112;
inline constexpr int32_t VARLIB_ERR_INVALID_FORMATTER = -33113;
inline constexpr int32_t VARLIB_ERR_FORMATTING = -33114;
inline constexpr int32_t VARLIB_ERR_VARIANT = -33115;
// date_write passes on whatever negative code ValidateDatetime returns, while date_load replaces
// it with VARLIB_ERR_FILE_READ, because there the record is at fault and not a caller's value.
inline constexpr int32_t VARLIB_ERR_DATE_MONTH = -33116;
inline constexpr int32_t VARLIB_ERR_DATE_DAY = -33117;
inline constexpr int32_t VARLIB_ERR_DATE_HOUR = -33118;
inline constexpr int32_t VARLIB_ERR_DATE_MINUTES = -33119;
inline constexpr int32_t VARLIB_ERR_DATE_SECONDS = -33120;
inline constexpr int32_t VARLIB_ERR_DATE_MSEC = -33121;
inline constexpr int32_t VARLIB_ERR_DATE_MIDNIGHT = -33122;
inline constexpr int32_t VARLIB_ERR_DATE_ZONE = -33123;
inline constexpr int32_t VARLIB_ERR_DATETIME_GET = -33124;
inline constexpr int32_t VARLIB_ERR_SERVICE_LIST = -33125;
inline constexpr int32_t VARLIB_ERR_SETVAR_OPERAND = -33126;
inline constexpr int32_t VARLIB_ERR_ADD_VAR = -33127;
inline constexpr int32_t VARLIB_ERR_SETVAR_INDIRECT_CAST = -33128;
inline constexpr int32_t VARLIB_ERR_SETVAR_OPAQUE = -33129;
inline constexpr int32_t VARLIB_ERR_SETVAR_DATE = -33130;
inline constexpr int32_t VARLIB_ERR_VARIANT_CAST = -33132;
inline constexpr int32_t VARLIB_ERR_VARIANT_CONSTANTS = -33133;
inline constexpr int32_t VARLIB_ERR_URI_MAP = -33134;
inline constexpr int32_t VARLIB_ERR_UNIQUE_ID = -33135;
inline constexpr int32_t VARLIB_ERR_DIR_INIT = -33137;
inline constexpr int32_t VARLIB_ERR_GETVAR = -33138;
inline constexpr int32_t VARLIB_ERR_TYPE = -33139;
inline constexpr int32_t VARLIB_ERR_ULOG_SCOPE = -33141;
inline constexpr int32_t VARLIB_ERR_STRING_TEMPLATE = -33143;
// varlib_current_service_scope gives this when the engine has no current service; VarlibGetScope
// answers the same situation with VARLIB_ERR_SCOPE.
inline constexpr int32_t VARLIB_ERR_RUNTIME = -33144;
inline constexpr int32_t VARLIB_ERR_ITID = -33145;
inline constexpr int32_t VARLIB_ERR_CONNECTION_STATE = -33146;
// Codes without a text.
inline constexpr int32_t VARLIB_ERR_NO_SERVICE_ITEM = -33147;
// Here the service is in the list but its item holds no scope; with -33147 the list has no item
// for it.
inline constexpr int32_t VARLIB_ERR_NO_OPEN_SCOPE = -33148;
inline constexpr int32_t VARLIB_ERR_SCOPE_MISSING = -33149;
inline constexpr int32_t VARLIB_ERR_NO_SERVICE_NAME = -33150;
inline constexpr int32_t VARLIB_ERR_VERSION = -33151;
