// Texts of the WBXML and markup compiler codes (named in
// browser/tmlparse/bxml_errors.h), the style-sheet rows first as they were
// always stored. -32321 has no row.
#include "utils/common/errtables/err_tables.h"

namespace {

// The rows from -32343 to -32345 hold printf-style placeholders, and err_find returns them
// unfilled. Used as a format, the first two take a string and an int, the third a string and two
// ints, so changing a placeholder changes the arguments needed. Each code appears once, so row
// order does not affect the lookup.
constexpr err2str kBxmlRows[] = {
    {-32340, "Runtime error when parsing CSS"},
    {-32341, "CSS file read error"},
    {-32342, "HTTP error retrieving CSS"},
    {-32343, "No/invalid CSS declaration found\nURI: %s\nLine: %d"},
    {-32344, "CSS selector/declaration empty\nURI: %s\nLine: %d"},
    {-32345, "CSS property/value unrecognized\nURI: %s\nLine: %d Pos: %d"},
    {-32300, "Attribute redefined"},
    {-32301, "Error getting string"},
    {-32302, "String too long"},
    {-32303, "Error getting int"},
    {-32304, "Unexpected end of BTML"},
    {-32305, "Element not closed"},
    {-32306, "Screen too big"},
    {-32307, "Attr/content violates TML scheme"},
    {-32308, "Invalid attribute value"},
    {-32309, "Invalid attribute"},
    {-32310, "Required attribute missed"},
    {-32311, "Fatal variable library error"},
    {-32312, "Can not convert attribute value"},
    {-32313, "Variable not found"},
    {-32314, "Unknown element or element is not allowed here"},
    {-32315, "Bad content"},
    {-32316, "Cells in table overlaps"},
    {-32317, "Screen filename too long"},
    {-32318, "Can't update screen file"},
    {-32319, "Runtime error parsing BTML"},
    {-32320, "Invalid format specified"},
    {-32322, "Invalid variable type"},
    {-32323, "Logger error"},
    {-32324, "Log record template is too long"},
    {-32325, "Length parsing error"},
    {-32326, "Try to declare variable which already exists in Embedded Service."},
    {-32327, "Expected end of BTML after reading last closing tag"},
    {-32328, "The BTML file received is too big"},
    {-32329, "TML interface declaration error"},
    {-32330, "TML submit empty"},
};

// Counts 6 style-sheet rows, 21 from -32300 to -32320 and 9 from -32322 to -32330. Adding or
// removing a row stops the build until this number is changed too.
static_assert(sizeof(kBxmlRows) / sizeof(kBxmlRows[0]) == 36);

}  // namespace

// constinit makes the build fail if this table would need initialising at run time.
constinit const err2str_table err2str_bxml{kBxmlRows};
