// Texts of the browser engine codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

// The rows are not sorted: -32620 is followed by -32616, and -32621 and -32622 come near the end.
// A lookup has to compare code by code, as a binary search would miss rows. -32607 to -32609 and
// -32624 have no row. The count in the type must follow the list: a 52nd row does not compile
// until it is raised, while a removed row would leave a trailing {0, nullptr}, giving code 0 a
// null text.
constexpr std::array<err2str, 51> kCvbrRows{{
    {-32600, "CVBR initialization error."},
    {-32601, "Open peripheral channels failed."},
    {-32602, "Graphic system initialization failed."},
    {-32603, "CVBR not initialized."},
    {-32604, "File open error."},
    {-32605, "File create error."},
    {-32606, "File write error."},
    {-32610, "VARLIB error."},
    {-32611, "Indicators error."},
    {-32612, "RNM error."},
    {-32613, "FPM error."},
    {-32614, "Virtual keyboard widget error."},
    {-32615, "User Logger error."},
    {-32619, "CVBR update error."},
    {-32620, "Service processing error."},
    {-32616, "HTTP client error."},
    {-32617, "Initialisation module error."},
    {-32618, "Network media error."},
    {-32623, "Crypto error."},
    {-32644, "Unknown calc-function."},
    {-32625, "Signature capturing not supported."},
    {-32626, "No next screen defined."},
    {-32627, "Page can not be opened."},
    {-32628, "Wrong URI."},
    {-32629, "<setvar> failed."},
    {-32633, "<strtemplate> failed."},
    {-32630, "No baddata defined for tform screen."},
    {-32631, "Checkbox is associated with non-string variable."},
    {-32632, "Invalid econn attribute."},
    {-32634, "Battery status check error."},
    {-32635, "Peripheral inquiry error."},
    {-32636, "Terminal screen backlight error."},
    {-32637, "Signature capture widget error."},
    {-32638, "Cannot calibrate the touchscreen. Try to repeat it more carefully."},
    {-32639, "Touchscreen not supported."},
    {-32640, "Memory allocation error."},
    {-32641, "Invalid TML-screen type."},
    {-32642, "Econn processing error."},
    {-32643, "CVBR timer processing error."},
    {-32645, "Wrong URI"},
    {-32646, "Service is unavailable."},
    {-32621, "An error occurs during transaction."},
    {-32622, "Plugin/Addon run error."},
    {-32653, "Scheduler error"},
    {-32654, "No slots for scheduler"},
    {-32647, "Last service cache is modified outside of Browser and is cleaned."},
    {-32648, "Security key generation error"},
    {-32649, "VAS call message is too big"},
    {-32650, "VAS call stack error"},
    {-32651, "VAS/Plugin message parsing error"},
    {-32652, "VAS call stack is empty"},
}};

}  // namespace

// The span holds only a pointer and a length, here 51. It stays valid because the array has static
// storage and lasts as long as the program. constinit makes the compiler reject an initialiser
// that would have to run at start-up, so code running before main can already read the table.
constinit const err2str_table err2str_cvbr{kCvbrRows};
