// Texts of the browser engine codes.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 0> kCvbrRows{};

}  // namespace

constinit const err2str_table err2str_cvbr{kCvbrRows};
