// Texts of the magnetic-stripe parser codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kMagRows{};

}  // namespace

constinit const err2str_table err2str_mag{kMagRows};
