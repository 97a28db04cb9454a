// Texts of the hot-card list codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

// -34102 and -34103 have the wording of -32743 and -32744 in err_mag.cpp, which add a line of
// advice.
constexpr std::array<err2str, 4> kHclRows{{
    {-34101, "Incorrect pan"},
    {-34102, "Hot Card List file missed"},
    {-34103, "Hot Card List file corrupted"},
    {-34104, "Hot Card List internal error"},
}};

}  // namespace

constinit const err2str_table err2str_hcl{kHclRows};
