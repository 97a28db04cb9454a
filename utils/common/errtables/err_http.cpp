// Texts of the HTTP client and page cache codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kHttpRows{};

}  // namespace

constinit const err2str_table err2str_http{kHttpRows};
