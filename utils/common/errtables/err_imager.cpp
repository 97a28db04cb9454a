// Texts of the barcode imager codes, shared by the barcode parser and the
// imager.
#include "utils/common/errtables/err_tables.h"

namespace {

// -33610 and -33611 hold a %s and need one string argument when used as a format. The text of
// -33654 contains a line break, so whatever displays it must cope with two lines. -33607 has no
// row, and -33699 stands between -33604 and -33605.
constexpr err2str kImagerRows[] = {
    {-33601, "Check baddata"},
    {-33602, "Key pressed"},
    {-33604, "Imager timeout"},
    {-33699, "Imager general error"},
    {-33605, "Imager TML var read error"},
    {-33606, "Imager TML var write error"},
    {-33608, "Imager not open"},
    {-33603, "Imager invalid output"},
    {-33609, "Imager config read failed"},
    {-33610, "Invalid imager command code: %s"},
    {-33611, "Invalid imager command in sequence: %s"},
    {-33651, "Command process error"},
    {-33652, "Wrong IMAGER out data size"},
    {-33653, "Wrong IMAGER out data format"},
    {-33654, "Unable to open IMAGER port.\nDue to multiplexing the port conflicts with COM1"},
};

}  // namespace

constinit const err2str_table err2str_imager{kImagerRows};
