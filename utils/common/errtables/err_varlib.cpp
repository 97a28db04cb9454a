// Texts of the variable store codes, in their historical row order.
#include "utils/common/errtables/err_tables.h"

namespace {

// The list jumps from -33104 and -33106 to the date and time codes -33116 to -33123, then back to
// -33107, so a search must not rely on order. By the texts, hour 24 is accepted only as exact
// midnight: 24:00:00 is valid, 24:30:00 belongs to -33122 and 25:00:00 to -33118. The long texts
// of -33122 and -33130 are adjacent literals joined by the compiler; the blank at the end of the
// first part keeps the words apart.
constexpr err2str kVarlibRows[] = {
    {-33100, "Memory allocation error."},
    {-33101, "File reading error."},
    {-33102, "File writing error."},
    {-33103, "Prohibited cast."},
    {-33104, "Incorrect scope."},
    {-33106, "Variable absent."},
    {-33116, "Invalid date/time value, Month > 12 or Month < 1."},
    {-33117, "Invalid date/time value, Wrong day number."},
    {-33118, "Invalid date/time value, Hour > 24."},
    {-33119, "Invalid date/time value, Minutes > 59."},
    {-33120, "Invalid date/time value, Seconds > 59."},
    {-33121, "Invalid date/time value, Milliseconds > 999."},
    {-33122,
     "Invalid date/time value, minutes and seconds can't be bigger then 00 at midnight "
     "(24:00:00)."},
    {-33123, "Invalid date/time value, time-zone."},
    {-33107, "Overlapping is forbidden."},
    {-33108, "Operation is not permitted."},
    {-33109, "Variable access is restricted."},
    {-33112, "Invalid value assigned."},
    {-33113, "Invalid formatter."},
    {-33114, "Value formatting error."},
    {-33115, "Variant processing error."},
    {-33124, "psyDateTimeGet error."},
    {-33125, "Load Service List error."},
    {-33126, "Setvar operand processing error."},
    {-33127, "Add variable to scope error."},
    {-33128, "Setvar error, Indirect data casting is forbidden in binary setvar."},
    {-33129, "Setvar error, Binary setvar for opaque variables is forbidden."},
    {-33130,
     "Setvar error, Wrong binary setvar of date. Date variable plus/minus integer constant or "
     "variable is only allowed."},
    {-33132, "Variant error. Any cast is forbidden if both operands are TML variables."},
    {-33133, "Variant error. Only string operands are allowed if both operands are constants."},
    {-33134, "URI map error."},
    {-33135, "Too many \"unique_id\" requests on the same screen"},
    {-33137, "Directory init error."},
    {-33138, "Getvar error."},
    {-33139, "Incorrect variable type."},
    {-33141, "User Log scope loading error."},
    {-33144, "Runtime error."},
    {-33145, "ITID isn't changed because of off-line posts presence."},
    {-33143, "Error processing string template."},
    {-33146, "Communication failed while setting variable 'cvbr.connection.state'."},
    {-33151, "Unsupported VARLIB version"},
};
// Dividing the size of the array by that of one row gives the row count. As the array is sized by
// its list, only this line stops the build when a row is dropped or added by accident, so adjust
// the 41 with every intended change.
static_assert(sizeof kVarlibRows / sizeof kVarlibRows[0] == 41);

}  // namespace

// Being a view, this stays in step with the array above.
constinit const err2str_table err2str_varlib{kVarlibRows};
