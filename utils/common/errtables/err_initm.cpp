// Texts of the blank-terminal initialisation codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kInitmRows{};

}  // namespace

constinit const err2str_table str2err_initm{kInitmRows};
