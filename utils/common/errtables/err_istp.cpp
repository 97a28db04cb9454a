// Texts of the gateway framing codes, in the table's own row order.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

// Element type and count are both deduced from the list, so each row has to spell out err2str; a
// bare {code, text} gives the compiler nothing to deduce from. There are eight rows, with -33205
// last, after -33207.
constexpr std::array kIstpRows{
    err2str{-33200, "Unable to load/save TML variable."},
    err2str{-33201, "Unable to send data via channel."},
    err2str{-33202, "Unable to receive data via channel."},
    err2str{-33203, "Terminal credentials are undefined.\nTerminal might not been initialised."},
    err2str{-33204, "Memory allocation failure."},
    err2str{-33206, "Packet with unsupported ISTP version received"},
    err2str{-33207, "ISTP packet is longer than 64k"},
    err2str{-33205, "Unable to uncompress incoming message"},
};

}  // namespace

constinit const err2str_table err2str_istp{kIstpRows};
