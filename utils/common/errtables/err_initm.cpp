// Texts of the blank-terminal initialisation codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

// -32506 covers both a communication error and an invalid ITID or security key, so its text alone
// cannot tell which of them happened.
constexpr std::array<err2str, 11> kInitmRows{{
    {-32501, "Internal error."},
    {-32502, "Unable to operate with TML vars."},
    {-32503, "Unable to find transport channel."},
    {-32504, "Unable to connect to CV InitService."},
    {-32505, "Communication error during initialisation."},
    {-32506, "Communication error or ITID/Security Key are invalid. Terminal can be locked on CVGW"},
    {-32507, "Unable to close CV InitService connection."},
    {-32508, "Certificate is not confirmed."},
    {-32509, "Could not save configuration data."},
    {-32510, "Can not parse init IP:port."},
    {-32511, "Can't connect to the Gateway or initialize Browser."},
}};

}  // namespace

// The name must match the extern declaration in err_tables.h, including its str2err order;
// otherwise the constant gets internal linkage and its users fail to link.
constinit const err2str_table str2err_initm{kInitmRows};
