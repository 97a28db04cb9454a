// Texts of the TLS transport codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kSslRows{};

}  // namespace

constinit const err2str_table err2str_ssl{kSslRows};
