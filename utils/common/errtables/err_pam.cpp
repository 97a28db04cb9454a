// Texts of the plug-in (add-on) parser codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kPamRows{};

}  // namespace

constinit const err2str_table err2str_pam{kPamRows};
