// Texts of the plug-in (add-on) parser codes, in their historical row order.
#include "utils/common/errtables/err_tables.h"

namespace {

constexpr err2str kPamRows[] = {
    {-33701, "Check baddata"},
    {-33702, "PAM TML open error"},
    {-33703, "PAM TML var read error"},
    {-33704, "PAM TML var write error"},
    {-33706, "PAM amdSend failed"},
    {-33707, "Can't obtain curent service information"},
    {-33708, "Crypto processing error"},
    {-33709, "Memory allocation error"},
    {-33711, "No plug-in/add-on installed"},
    {-33710, "Message pack/unpack error"},
};

}  // namespace

constinit const err2str_table err2str_pam{kPamRows};
