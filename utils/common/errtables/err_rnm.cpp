// Texts of the renderer codes (named in browser/rnm/rnm_errors.h).
// -32923, -32925, -32940 and -32944 have no row.
#include "utils/common/errtables/err_tables.h"

namespace {

// The text of -32939 is two adjacent literals that the compiler joins into one string; the blank
// before the first closing quote separates "is" from "switched" and must stay. The codes ascend
// throughout, but because of the gaps a row's position does not follow from its code: -32922 is
// row 21 counted from zero, and the next row is already -32924.
constexpr err2str kRnmRows[] = {
    {-32901, "memory allocation error"},
    {-32902, "initialization error"},
    {-32903, "invalid object position"},
    {-32904, "line width is not enough for object"},
    {-32905, "wrong TML variable type associated with checkbox"},
    {-32906, "VARLIB error"},
    {-32907, "text width calculation error"},
    {-32908, "object rendering error"},
    {-32909, "valref read error"},
    {-32910, "file operation error"},
    {-32911, "canvas operation error"},
    {-32912, "wrong variable type associated with date input"},
    {-32913, "HTTP client retrieve resource error"},
    {-32914, "screen binary data is corrupted - invalid CRC"},
    {-32915, "screen loader error"},
    {-32916, "error of setvar procssing"},
    {-32917, "Error of log processing"},
    {-32918, "only 1bpp or 8bpp pictures are supported"},
    {-32919, "8bpp pictures are not allowed for this screen"},
    {-32920, "invalid image size"},
    {-32921, "printer is out of paper"},
    {-32922, "printing error"},
    {-32924, "HTTP client fails to retrieve images"},
    {-32926, "HMI error"},
    {-32927, "error of graphics context set"},
    {-32928, "error of font set"},
    {-32929, "error of text positioning"},
    {-32930, "baddata initialization fails"},
    {-32931, "'on focus' and 'main' images must have same sizes and color depths"},
    {-32932, "logrec loading error"},
    {-32933, "strtemplate loading error"},
    {-32934, "table has not enough space for all columns"},
    {-32935, "color text in monochrome screen is not allowed"},
    {-32936, "TML variable associated with image has different from opaque type"},
    {-32937, "list control value is not a string"},
    {-32938, "runtime error."},
    {-32939,
     "Table headers and/or footers are too big in height. No place for rows. Header/footer freezing mode is "
     "switched OFF."},
    {-32941, "To many INP or OUT parameters of call screen."},
    {-32942, "TML variable reference for image URI is empty"},
    {-32943, "Only one pin input element could be in pinentry block"},
};
// The array takes its size from the list, so without this check a row lost or added by mistake
// would compile unnoticed. The number fits the codes: -32901 to -32943 are 43 values, less the
// three without a row, which leaves 40. Change it together with the list.
static_assert(std::size(kRnmRows) == 40);

}  // namespace

// The span takes its length from the checked array, so it covers 40 rows.
constinit const err2str_table err2str_rnm{kRnmRows};
