// Texts of the service manager codes. -34400 (not runnable now) and -34407
// (scope creation) have no text of their own.
#include "utils/common/errtables/err_tables.h"

namespace {

constexpr err2str kServicesRows[] = {
    {-34401, "Service not found."},
    {-34402, "Service run-time error"},
    {-34403, "Service descriptor file error"},
    {-34404, "Service manager initialization error"},
    {-34405, "Service memory allocation error"},
    {-34408, "Service interface declaration error"},
    {-34409, "Service interface serialization error"},
    {-34410, "Service interface deserialization error"},
    {-34411, "Buffer is too small to return data from a service call"},
    {-34412, "IOMSG binary buffer processing error"},
    {-34413, "No TML intearface found"},
    {-34414, "VARLIB call error"},
};

}  // namespace

constinit const err2str_table err2str_services{kServicesRows};
