// Texts of the chip-card parser codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kIccRows{};

}  // namespace

constinit const err2str_table err2str_icc{kIccRows};
