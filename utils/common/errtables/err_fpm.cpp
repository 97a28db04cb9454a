// Texts of the form processing codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kFpmRows{};

}  // namespace

constinit const err2str_table err2str_fpm{kFpmRows};
