// Texts of the services codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kServicesRows{};

}  // namespace

constinit const err2str_table err2str_services{kServicesRows};
