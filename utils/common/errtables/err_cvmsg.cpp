// Texts of the message codecs' codes.
#include "utils/common/error_codes.h"
#include "utils/common/errtables/err_tables.h"

namespace {

// The codes are named constants from error_codes.h, so a value changed there reaches its row here
// with the next build.
constexpr err2str kCvmsgRows[] = {
    {CVMSG_ERR_OUT_OF_SPACE, "Out of space"},
    {CVMSG_ERR_BUFFER_OVERLAP, "Buffer overlap"},
    {CVMSG_ERR_BUFFER_GAP, "Buffer gap"},
    {CVMSG_ERR_INTEGRITY, "Integrity fail"},
    {CVMSG_ERR_INVALID_PROCESSOR, "Invalid processor"},
};

}  // namespace

constinit const err2str_table err2str_cvmsg{kCvmsgRows};
