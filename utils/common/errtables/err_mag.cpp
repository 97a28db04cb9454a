// Texts of the magnetic-stripe parser codes; the card-parser registry's
// code is among them.
#include "utils/common/errtables/err_tables.h"

#include <array>

namespace {

constexpr std::array<err2str, 1> kMagRows{{
    {-32759, "Wrong parser command element"},
}};

}  // namespace

constinit const err2str_table err2str_mag{kMagRows};
