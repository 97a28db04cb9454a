// Failure codes of the WBXML reader and the markup compiler: -32300 .. -32345.
// The values reach the trace, the err.* variables and the gateway, so they
// never change; their texts are in utils/common/errtables/err_bxml.cpp.
#pragma once

#include <cstdint>

// Gives the reader negative results that cannot be mistaken for the success values sharing the
// same int return: 0, BXML_ELEM_END (1) and element codes, which reach at most 0xFF3F. A caller of
// get_elem therefore tests for a negative result, while one of eat_attr or eat_elem can test for
// nonzero.
inline constexpr int32_t BXML_ERR_ATTR_REDEFINED = -32300;
// From eat_attr: the byte after the attribute start is not STR_I, OPAQUE or 0x80 and above, for
// example 0x05; p goes back to the start byte.
inline constexpr int32_t BXML_ERR_GET_STRING = -32301;
inline constexpr int32_t BXML_ERR_STRING_TOO_LONG = -32302;
inline constexpr int32_t BXML_ERR_GET_INT = -32303;
// Also covers lengths that overrun the document: an opaque claiming 10 bytes with 4 left fails
// this way.
inline constexpr int32_t BXML_ERR_UNEXPECTED_END = -32304;
inline constexpr int32_t BXML_ERR_ELEMENT_NOT_CLOSED = -32305;
inline constexpr int32_t BXML_ERR_SCREEN_TOO_BIG = -32306;
inline constexpr int32_t BXML_ERR_SCHEME = -32307;
inline constexpr int32_t BXML_ERR_ATTR_VALUE = -32308;
inline constexpr int32_t BXML_ERR_ATTR = -32309;
inline constexpr int32_t BXML_ERR_ATTR_MISSING = -32310;
inline constexpr int32_t BXML_ERR_VARLIB = -32311;
inline constexpr int32_t BXML_ERR_CONVERT = -32312;
inline constexpr int32_t BXML_ERR_VAR_NOT_FOUND = -32313;
// A tag 0x41 on page 0 gives this, since 0x41 & 0x3F is 1; on page 1 its code is 0x101 and passes.
inline constexpr int32_t BXML_ERR_UNKNOWN_ELEMENT = -32314;
inline constexpr int32_t BXML_ERR_BAD_CONTENT = -32315;
inline constexpr int32_t BXML_ERR_CELLS_OVERLAP = -32316;
inline constexpr int32_t BXML_ERR_SCREEN_NAME_LENGTH = -32317;
inline constexpr int32_t BXML_ERR_SCREEN_UPDATE = -32318;
inline constexpr int32_t BXML_ERR_RUNTIME = -32319;
inline constexpr int32_t BXML_ERR_FORMAT = -32320;
inline constexpr int32_t BXML_ERR_VAR_TYPE = -32322;
inline constexpr int32_t BXML_ERR_LOGGER = -32323;
inline constexpr int32_t BXML_ERR_LOG_TEMPLATE_LENGTH = -32324;
inline constexpr int32_t BXML_ERR_LENGTH = -32325;
inline constexpr int32_t BXML_ERR_EMBEDDED_VAR_EXISTS = -32326;
inline constexpr int32_t BXML_ERR_TRAILING_DATA = -32327;
inline constexpr int32_t BXML_ERR_DOCUMENT_TOO_BIG = -32328;
inline constexpr int32_t BXML_ERR_INTERFACE = -32329;
inline constexpr int32_t BXML_ERR_SUBMIT_EMPTY = -32330;
// The values have gaps: -32321 and -32331 to -32339 have no constant here.
inline constexpr int32_t BXML_ERR_CSS_RUNTIME = -32340;
inline constexpr int32_t BXML_ERR_CSS_READ = -32341;
inline constexpr int32_t BXML_ERR_CSS_HTTP = -32342;
inline constexpr int32_t BXML_ERR_CSS_DECLARATION = -32343;
inline constexpr int32_t BXML_ERR_CSS_EMPTY = -32344;
inline constexpr int32_t BXML_ERR_CSS_UNRECOGNIZED = -32345;
