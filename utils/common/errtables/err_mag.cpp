// Texts of the magnetic-stripe parser codes; the card-parser registry's
// code is among them.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

// The general -32738 comes first and the rest ascend from -32701 to -32759; -32703, -32709 and
// -32730 to -32733 have no row. From -32743 to -32754 the codes go in pairs for one file each, odd
// for missed and even for corrupted: -32745 is the missing IIN table, -32746 the damaged one.
// Those twelve texts have a second line after a line break, so a one-line display would have to
// split or cut them. -32742 is different from its neighbours: it reports a card found in the list,
// not trouble with the list file.
constexpr std::array<err2str, 53> kMagRows{{
    {-32738, "Internal error"},
    {-32701, "Check baddata"},
    {-32702, "Key pressed"},
    {-32704, "ICC timeout"},
    {-32705, "Invalid card (track 1)"},
    {-32706, "Invalid card (track 2)"},
    {-32707, "Card track 1 is too big"},
    {-32708, "Card track 2 is too big"},
    {-32710, "Cannot get start date from card"},
    {-32711, "Invalid start date format"},
    {-32712, "Card is expired"},
    {-32713, "Card is not effective yet"},
    {-32714, "Invalid expiry date format"},
    {-32715, "Cannot get service code from card"},
    {-32716, "Invalid issue number position"},
    {-32717, "Cannot get issue number"},
    {-32718, "Unknown issue number"},
    {-32719, "Unable to locate card number delimiter"},
    {-32720, "Invalid card number (IIN part)"},
    {-32721, "Card is inactive (IIN blocked)"},
    {-32722, "Invalid card scheme"},
    {-32723, "Card scheme is inactive"},
    {-32724, "Unable to find card format by it's number"},
    {-32725, "Invalid card number"},
    {-32726, "Invalid card number (PUK part)"},
    {-32727, "Invalid card number (LUHN part)"},
    {-32728, "Cannot update configuration data element"},
    {-32729, "Card scheme floor limit exceeded"},
    {-32734, "Cardholder name have an invalid characters"},
    {-32735, "Failed to find configuration data"},
    {-32736, "Failed to find risk management policy for the card scheme"},
    {-32737, "Offline transaction is not allowed"},
    {-32739, "TTL description is incorrect for card"},
    {-32740, "IIN range expired"},
    {-32741, "Discretionary data missing"},
    {-32742, "Card found in Hot Card List"},
    {-32743, "Hot Card List file missed\nPlease connect to CVGW to solve problem"},
    {-32744, "Hot Card List file corrupted\nPlease connect to CVGW to solve problem"},
    {-32745, "IIN table file missed\nPlease connect to CVGW to solve problem"},
    {-32746, "IIN table file corrupted\nPlease connect to CVGW to solve problem"},
    {-32747, "TTL table file missed\nPlease connect to CVGW to solve problem"},
    {-32748, "TTL table file corrupted\nPlease connect to CVGW to solve problem"},
    {-32749, "Card Scheme table file missed\nPlease connect to CVGW to solve problem"},
    {-32750, "Card Scheme table file corrupted\nPlease connect to CVGW to solve problem"},
    {-32751, "Risk Managment Verdict table file missed\nPlease connect to CVGW to solve problem"},
    {-32752, "Risk Managment Verdict table file corrupted\nPlease connect to CVGW to solve problem"},
    {-32753, "Risk Managment file missed\nPlease connect to CVGW to solve problem"},
    {-32754, "Risk Managment file corrupted\nPlease connect to CVGW to solve problem"},
    {-32755, "Invalid card number (incorrect PAN length)"},
    {-32756, "Unable to get ISO tracks"},
    {-32757, "Risk Managment failed to write a reject reason"},
    {-32758, "File writing error"},
    {-32759, "Wrong parser command element"},
}};

}  // namespace

// Five texts begin with "Invalid card number": -32725 gives no detail, while -32720, -32726,
// -32727 and -32755 name the IIN, PUK, LUHN and length. Logging the code keeps them apart even if
// the text is cut short.
constinit const err2str_table err2str_mag{kMagRows};
