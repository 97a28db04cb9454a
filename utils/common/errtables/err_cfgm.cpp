// Texts of the configuration manager codes (named in
// browser/cfgm/cfgm_errors.h), as they were always stored.
#include "utils/common/errtables/err_tables.h"

namespace {

// The codes run from -32101 down to -32125 without a gap, each once. The lookup compares the code
// stored in each row and never computes an index from it, so a gap or a new order would do no
// harm, while a repeated code would leave the later row's text unreachable.
constexpr err2str kCfgmRows[] = {
    {-32101, "Unable to read timestamp value"},
    {-32102, "Unable to prepare config request"},
    {-32103, "Unable to parse server response"},
    {-32104, "Unable to open file"},
    {-32105, "Unable to write file"},
    {-32106, "Unable to rename file"},
    {-32107, "Out of memory"},
    {-32108, "Unsupported TACDenial size"},
    {-32109, "Unsupported TACOnline size"},
    {-32110, "Unsupported TACDefault size"},
    {-32111, "Unsupported TDOL size"},
    {-32112, "Unsupported DDOL size"},
    {-32113, "Unsupported AID size"},
    {-32114, "Unsupported TRMD size"},
    {-32115, "Unsupported RID size"},
    {-32116, "Unsupported Key data size"},
    {-32117, "Unsupported key exponent size"},
    {-32118, "Unable to configure"},
    {-32119, "Error in response"},
    {-32120, "Unable to read file"},
    {-32121, "Cant't to delete non present hotcard"},
    {-32122, "Unable to set timestamp"},
    {-32123, "Incorrect IIN range"},
    {-32124, "Incorrect RSA Key of ICC config"},
    {-32125, "Variable already exists in Embedded Service"},
};

}  // namespace

// Initialised at compile time, so it is ready even for code that runs during static
// initialisation.
constinit const err2str_table err2str_cfgm{kCfgmRows};
