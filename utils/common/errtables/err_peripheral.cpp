// Texts of the peripheral wait codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kPeripheralRows{};

}  // namespace

constinit const err2str_table err2str_peripheral{kPeripheralRows};
