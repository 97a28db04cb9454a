// Texts of the common utilities' codes, in their historical row order.
#include "utils/common/error_codes.h"
#include "utils/common/errtables/err_tables.h"

namespace {

// Rows need not follow the numbers: FONT_ALLOC, -33001, stands after FONT_ADD, -33006, and is
// still found because the lookup compares codes.
constexpr err2str kCommonRows[] = {
    {COMMON_ERR_FONT_READ, "Font file read error"},
    {COMMON_ERR_FONT_SET, "Font set operation error"},
    {COMMON_ERR_FONT_DEFINE, "Font define operation error"},
    {COMMON_ERR_FONT_ADD, "Font addition error"},
    {COMMON_ERR_FONT_ALLOC, "Memory allocation error during font load"},
    {COMMON_ERR_RUNTIME, "Run-time error of common utilities"},
    {COMMON_ERR_MEMORY, "Memory allocation error"},
    {COMMON_ERR_URI_LENGTH, "URI length error"},
};

}  // namespace

// Constant initialisation lets err_tables copy it whenever first called.
constinit const err2str_table err2str_common{kCommonRows};
