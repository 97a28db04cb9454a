// Texts of the form processing codes, in the order they are listed
// (-32289 between -32271 and -32272). -32205 and -32207 have none.
#include "utils/common/errtables/err_tables.h"

namespace {

// The text of -32263 holds a %s: given to a printf-style function it needs one string argument,
// and shown as it stands it displays the %s itself. -32217 to -32250, -32276 and -32277 have no
// row either, so a lookup must be ready to find nothing inside the range. By their texts, -32251
// to -32258 go in pairs, the odd code for the check itself and the even one for a value that fails
// it: -32255 is "Wrong min check", -32256 "Too short".
constexpr err2str kFpmRows[] = {
    {-32201, "FPM unknown error"},
    {-32202, "Invalid input type"},
    {-32203, "Runtime error"},
    {-32204, "Unable to generate TML post ID"},
    {-32206, "Bad data entered"},
    {-32208, "Unable to extract account number from PAN"},
    {-32209, "Unable to read DUKPT key id"},
    {-32210, "Unable to init FPM"},
    {-32211, "Unable to send log to host"},
    {-32212, "Peripheral error"},
    {-32213, "SSA error"},
    {-32214, "PID error"},
    {-32215, "Screen re-drawing error"},
    {-32216, "Memory allocation error"},
    {-32251, "Wrong equal check"},
    {-32252, "Incorrect, not equal"},
    {-32253, "Wrong not equal check"},
    {-32254, "Incorrect, equal"},
    {-32255, "Wrong min check"},
    {-32256, "Too short"},
    {-32257, "Wrong max check"},
    {-32258, "Too long"},
    {-32259, "Value assign error"},
    {-32260, "SH1 calculation error"},
    {-32261, "Cast SH1 hash to Base64 error"},
    {-32262, "Invalid date"},
    {-32263, "Wrong %s check"},
    {-32264, "Too big"},
    {-32265, "Too small"},
    {-32266, "Unknown parser"},
    {-32267, "Card muted"},
    {-32268, "Card error"},
    {-32269, "Card removed"},
    {-32270, "Invalid TML call sequence OR EMV card has been changed"},
    {-32271, "Cancelled by user"},
    {-32289, "Bypassed by user"},
    {-32272, "FPM timeout"},
    {-32273, "Internal SEClib/SSA error"},
    {-32274, "No pinpad"},
    {-32275, "PIN entry type is not supported"},
    {-32278, "Only complex passwords are allowed by CISP/PCI DSS"},
    {-32279, "No security add-on installed"},
    {-32280, "Wrong addon message format"},
    {-32281, "Security addon service authentication failed"},
    {-32282, "Security lib open error"},
    {-32283, "ISO9564 PIN encryption error"},
    {-32284, "Wrong PIN length"},
    {-32285, "Wrong PIN entry type"},
    {-32286, "DUKPT status error"},
    {-32287, "DUKPT key status error"},
    {-32288, "DUKPT PIN encryption error"},
};

}  // namespace

// The length is taken from the array, so a row added above shows up here without a second edit.
constinit const err2str_table err2str_fpm{kFpmRows};
