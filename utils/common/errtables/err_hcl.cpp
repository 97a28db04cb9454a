// Texts of the hot-card list codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kHclRows{};

}  // namespace

constinit const err2str_table err2str_hcl{kHclRows};
