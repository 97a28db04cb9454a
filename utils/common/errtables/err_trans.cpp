// Texts of the transaction codes. -34600 to -34605 are also in the platform
// wrappers' range, whose table is searched first.
#include "utils/common/errtables/err_tables.h"

namespace {

// -34601 and -34615 have no row. For -34600 to -34605 a change of text here may not show, because
// the platform table is asked first; from -34606 on the codes lie outside that overlap. Some
// causes are split finely, with separate codes for a file that cannot be created, opened, read or
// updated (-34610 to -34613).
constexpr err2str kTransRows[] = {
    {-34600, "Allocation memory error."},
    {-34602, "Error on Transaction selection type."},
    {-34603, "Error during Transaction process."},
    {-34604, "Error in transaction recstore."},
    {-34605, "Error during genration of POSTID."},
    {-34606, "Error during Read/Write of TXN Variable."},
    {-34607, "Error during generation of new Transaction."},
    {-34608, "Error during post creation message."},
    {-34609, "Error during transaction store building."},
    {-34610, "Error during file creation."},
    {-34611, "Error can't open file."},
    {-34612, "Error can't read file."},
    {-34613, "Error can't update file."},
    {-34614, "Error can't read kept reconciliation."},
    {-34616, "Error unknow service."},
    {-34617, "Error transaction buffer is too long."},
    {-34618, "Error unexepected BXML element."},
    {-34619, "Error during init of transaction feature."},
};

}  // namespace

// This table's place in the search decides which text an overlapping code gets, so moving it ahead
// of the platform table would change messages.
constinit const err2str_table err2str_trans{kTransRows};
